// Logs numbered lines to the file logger from several threads at once.
// usage: LogWriter NAME THREADS LINES, after the semaphore LogWriterReady and the event LogWriterGo have been created.
#include "foundation/logging/Log.h"
#include "foundation/win/Handles.h"

#include <string>
#include <thread>
#include <vector>

constexpr wchar_t kLogSource[] = L"LogWriter";

int wmain(int argc, wchar_t** argv)
{
    const Faltrix::UniqueHandle ready(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, L"LogWriterReady"));
    const Faltrix::UniqueHandle go(OpenEventW(SYNCHRONIZE, FALSE, L"LogWriterGo"));
    if (argc != 4 || !ready || !go)
        return 1;

    ETWLogging::SetLoggingIdentity(nullptr, L"Writers", nullptr, nullptr, 1);
    const std::wstring padding(1000, L'.');
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < std::stoi(argv[2]); ++thread) {
        threads.emplace_back([&, thread] {
            WaitForSingleObject(go.get(), INFINITE);
            for (int line = 0; line < std::stoi(argv[3]); ++line)
                LOG(LOG_ERROR, L"wmain", L"%s%d %d %s", argv[1], thread, line, padding);
        });
    }
    ReleaseSemaphore(ready.get(), 1, nullptr);
    threads.clear();
    return 0;
}
