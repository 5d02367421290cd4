// The framework's way to processes, tokens and sessions: each operation is the Windows function of the same name. Users
// share one, and may be given another. It has no state, so any thread may call it.
#pragma once

#include <windows.h>

namespace Quenra {

class ProcessAPI {
public:
    virtual ~ProcessAPI() = default;

    virtual DWORD getCurrentProcessId();
    virtual DWORD getProcessId(HANDLE process);
    virtual BOOL processIdToSessionId(DWORD processId, DWORD* sessionId);
    virtual DWORD wtsGetActiveConsoleSessionId();
    virtual HANDLE getCurrentProcess();
    virtual BOOL createProcessAsUser(HANDLE token, const wchar_t* application, wchar_t* commandLine,
                                     SECURITY_ATTRIBUTES* processAttributes, SECURITY_ATTRIBUTES* threadAttributes,
                                     BOOL inheritHandles, DWORD flags, void* environment, const wchar_t* folder,
                                     STARTUPINFOW* startup, PROCESS_INFORMATION* process);
    virtual BOOL openProcessToken(HANDLE process, DWORD access, HANDLE* token);
    virtual BOOL adjustTokenPrivileges(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD previousSize,
                                       TOKEN_PRIVILEGES* previousState, DWORD* neededSize);
    virtual BOOL lookupPrivilegeValue(const wchar_t* system, const wchar_t* name, LUID* value);
    virtual BOOL getExitCodeProcess(HANDLE process, DWORD* exitCode);
    virtual BOOL terminateProcess(HANDLE process, UINT exitCode);
    virtual BOOL closeHandle(HANDLE handle);
    virtual DWORD getLastError();
    virtual DWORD waitForSingleObject(HANDLE handle, DWORD milliseconds);
};

} // namespace Quenra
