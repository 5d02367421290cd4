// A DLL that leaves a mark in the process's environment as soon as any of its code runs.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, void*)
{
    return SetEnvironmentVariableW(L"PROBE_RAN", L"1");
}
