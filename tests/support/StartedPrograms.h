// Lets a test wait for the programs that a loaded DLL starts. It takes the place of CreateProcessW in the DLL's
// imports, starts each program as asked and keeps a handle to it, since a program that has only just been started may
// not show in the list of processes yet. One at a time; any thread may start programs meanwhile.
#pragma once

#include "foundation/win/Handles.h"
#include "tests/support/ImportPatch.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Testing {

class StartedPrograms {
public:
    explicit StartedPrograms(HMODULE image) : createProcess_(image, L"kernel32.dll", "CreateProcessW", Start) {}
    ~StartedPrograms() { waitForAll(); }

    // Whether every program started since the last call has ended, each within a minute.
    static bool waitForAll()
    {
        std::vector<Faltrix::UniqueHandle> programs;
        {
            const std::scoped_lock guard(mutex_);
            programs.swap(programs_);
        }
        bool ended = true;
        for (const Faltrix::UniqueHandle& program : programs)
            ended = WaitForSingleObject(program.get(), kMostMilliseconds) == WAIT_OBJECT_0 && ended;
        return ended;
    }

private:
    static constexpr DWORD kMostMilliseconds = 60'000;

    static BOOL WINAPI Start(const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processAttributes,
                             SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles, DWORD flags, void* environment,
                             const wchar_t* folder, STARTUPINFOW* startup, PROCESS_INFORMATION* started)
    {
        if (!CreateProcessW(application, commandLine, processAttributes, threadAttributes, inheritHandles, flags,
                            environment, folder, startup, started))
            return FALSE;
        HANDLE copy = nullptr;
        const HANDLE self = GetCurrentProcess();
        if (DuplicateHandle(self, started->hProcess, self, &copy, SYNCHRONIZE, FALSE, 0)) {
            const std::scoped_lock guard(mutex_);
            programs_.emplace_back(copy);
        }
        return TRUE;
    }

    static inline std::mutex mutex_;
    static inline std::vector<Faltrix::UniqueHandle> programs_;

    ImportPatch<decltype(CreateProcessW)> createProcess_;
};

} // namespace Testing
