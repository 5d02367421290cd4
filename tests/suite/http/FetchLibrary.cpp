// A DLL that leaves a session in its cache, to be unloaded with it.
#include "suite/http/QvHttpSendRequest.h"
#include "suite/http/QvHttpSwitches.h"

extern "C" __declspec(dllexport) DWORD Fetch(const wchar_t* url, BOOL overWinHttp)
{
    if (const DWORD error = SetWinHttpSwitch(overWinHttp))
        return error;
    QvHttpResponseRef response;
    return QvHttpSendRequest(url, nullptr, response.GetAddressOf());
}

// For rundll32: ends the process with the DLL still loaded. The exit code is the number of fetches that succeeded.
extern "C" __declspec(dllexport) void FetchAndExitW(HWND, HINSTANCE, const wchar_t* url, int)
{
    ExitProcess((Fetch(url, FALSE) == ERROR_SUCCESS) + (Fetch(url, TRUE) == ERROR_SUCCESS));
}
