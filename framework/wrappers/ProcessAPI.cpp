#include "framework/wrappers/ProcessAPI.h"

namespace Quenra {

DWORD ProcessAPI::getCurrentProcessId()
{
    return GetCurrentProcessId();
}

DWORD ProcessAPI::getProcessId(HANDLE process)
{
    return GetProcessId(process);
}

BOOL ProcessAPI::processIdToSessionId(DWORD processId, DWORD* sessionId)
{
    return ProcessIdToSessionId(processId, sessionId);
}

DWORD ProcessAPI::wtsGetActiveConsoleSessionId()
{
    return WTSGetActiveConsoleSessionId();
}

HANDLE ProcessAPI::getCurrentProcess()
{
    return GetCurrentProcess();
}

BOOL ProcessAPI::createProcessAsUser(HANDLE token, const wchar_t* application, wchar_t* commandLine,
                                     SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                     BOOL inheritHandles, DWORD flags, void* environment, const wchar_t* folder,
                                     STARTUPINFOW* startup, PROCESS_INFORMATION* process)
{
    return CreateProcessAsUserW(token, application, commandLine, processAttributes, threadAttributes, inheritHandles,
                                flags, environment, folder, startup, process);
}

BOOL ProcessAPI::openProcessToken(HANDLE process, DWORD access, HANDLE* token)
{
    return OpenProcessToken(process, access, token);
}

BOOL ProcessAPI::adjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD previousSize,
                                       TOKEN_PRIVILEGES* previousState, DWORD* neededSize)
{
    return AdjustTokenPrivileges(token, disableAll, newState, previousSize, previousState, neededSize);
}

BOOL ProcessAPI::lookupPrivilegeValue(const wchar_t* system, const wchar_t* name, LUID* value)
{
    return LookupPrivilegeValueW(system, name, value);
}

BOOL ProcessAPI::getExitCodeProcess(HANDLE process, DWORD* exitCode)
{
    return GetExitCodeProcess(process, exitCode);
}

BOOL ProcessAPI::terminateProcess(HANDLE process, UINT exitCode)
{
    return TerminateProcess(process, exitCode);
}

BOOL ProcessAPI::closeHandle(HANDLE handle)
{
    return CloseHandle(handle);
}

DWORD ProcessAPI::getLastError()
{
    return GetLastError();
}

DWORD ProcessAPI::waitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return WaitForSingleObject(handle, milliseconds);
}

} // namespace Quenra
