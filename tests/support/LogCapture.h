// Collects what the code linked into the test program logs, at every level, for as long as it lives. Lines may come
// from any thread, but no thread may be logging while a capture is made or destroyed.
#pragma once

#include "foundation/logging/LoggingIf.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

struct LogEntry {
    LogLevel level;
    std::wstring source;
    std::wstring function;
    std::wstring text;
};

class LogCapture {
public:
    LogCapture();
    ~LogCapture();

    std::vector<LogEntry> entries() const;
    std::vector<std::wstring> texts() const;
    std::vector<std::wstring> texts(LogLevel level) const;
    // Whether any line holds the fragment.
    bool mentions(std::wstring_view fragment) const;
    void clear();
    // While a level is turned off, code that asks finds it disabled, and its lines are not kept.
    void setEnabled(LogLevel level, bool enabled);

private:
    class Recorder;

    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
    std::atomic<uint32_t> disabledLevels_ = 0;
    std::unique_ptr<ETWLogging::CLoggingIf> replaced_;
};

} // namespace Testing
