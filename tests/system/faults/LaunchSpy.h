// Takes the place of CreateProcessW in an image, because starting a real program takes too long to do it a thousand
// times. The caller gets two handles to close, and Standin::Faults can fail the call. One at a time.
#pragma once

#include "standins/common/Faults.h"
#include "tests/support/ImportPatch.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Testing {

class LaunchSpy {
public:
    explicit LaunchSpy(HMODULE image) : createProcess_(image, L"kernel32.dll", "CreateProcessW", Record) {}

    // The command lines since the last call.
    static std::vector<std::wstring> Take()
    {
        const std::scoped_lock guard(mutex_);
        return std::exchange(commandLines_, {});
    }

private:
    static BOOL WINAPI Record(const wchar_t*, wchar_t* commandLine, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*, BOOL,
                              DWORD, void*, const wchar_t*, STARTUPINFOW*, PROCESS_INFORMATION* started)
    {
        if (Standin::ShouldFail("CreateProcessW")) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        const Standin::OwnWork ownWork;
        const std::scoped_lock guard(mutex_);
        commandLines_.emplace_back(commandLine);
        started->hProcess = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        started->hThread = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        return TRUE;
    }

    static inline std::mutex mutex_;
    static inline std::vector<std::wstring> commandLines_;

    ImportPatch<decltype(CreateProcessW)> createProcess_;
};

} // namespace Testing
