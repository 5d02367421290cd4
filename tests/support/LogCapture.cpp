#include "tests/support/LogCapture.h"

#include "foundation/logging/ProcessLogger.h"
#include "foundation/text/Format.h"
#include "foundation/text/Text.h"

#include <algorithm>
#include <utility>

namespace Testing {

using Faltrix::OrEmpty;

class LogCapture::Recorder : public ETWLogging::CLoggingIf {
public:
    explicit Recorder(LogCapture& capture) : capture_(capture) {}

    DWORD Write(const wchar_t* file, const wchar_t* function, int, LogLevel level, const wchar_t* text) override
    {
        if (!IsLevelEnabled(level, file, function))
            return ERROR_SUCCESS;
        const std::scoped_lock lock(capture_.mutex_);
        capture_.entries_.push_back({level, OrEmpty(file), OrEmpty(function), OrEmpty(text)});
        return ERROR_SUCCESS;
    }

    void Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
             ...) override
    {
        va_list arguments;
        va_start(arguments, format);
        Write(file, function, line, level, Faltrix::FormatV(format, arguments).c_str());
        va_end(arguments);
    }

    DWORD Initialize(const wchar_t*, HMODULE, const wchar_t*, ETWLogging::LoggingConfigListenerIf*) override
    {
        return ERROR_SUCCESS;
    }
    DWORD EnsureStarted() override { return ERROR_SUCCESS; }
    DWORD Uninitialize() override { return ERROR_SUCCESS; }
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    bool IsLevelEnabled(LogLevel level, const wchar_t*, const wchar_t*) const override
    {
        return level < LOG_NORMAL || level > LOG_INFORMATION_MAX || (capture_.disabledLevels_ & (1u << level)) == 0;
    }
    void SetMaxEntries(unsigned) override {}
    unsigned GetMaxEntries() const override { return 0; }
    void SetMaxSize(unsigned) override {}
    unsigned GetMaxSize() const override { return 0; }
    void SetSeverity(unsigned) override {}
    unsigned GetSeverity() const override { return LOG_NORMAL; }

private:
    LogCapture& capture_;
};

LogCapture::LogCapture()
    : replaced_(std::exchange(ETWLogging::GetProcessLogger()->logger, std::make_unique<Recorder>(*this)))
{}

LogCapture::~LogCapture()
{
    ETWLogging::GetProcessLogger()->logger = std::move(replaced_);
}

std::vector<LogEntry> LogCapture::entries() const
{
    const std::scoped_lock lock(mutex_);
    return entries_;
}

std::vector<std::wstring> LogCapture::texts() const
{
    std::vector<std::wstring> result;
    for (const LogEntry& entry : entries())
        result.push_back(entry.text);
    return result;
}

std::vector<std::wstring> LogCapture::texts(LogLevel level) const
{
    std::vector<std::wstring> result;
    for (const LogEntry& entry : entries()) {
        if (entry.level == level)
            result.push_back(entry.text);
    }
    return result;
}

bool LogCapture::mentions(std::wstring_view fragment) const
{
    return std::ranges::any_of(texts(), [&](const std::wstring& text) { return text.find(fragment) != text.npos; });
}

void LogCapture::setEnabled(LogLevel level, bool enabled)
{
    if (enabled)
        disabledLevels_ &= ~(1u << level);
    else
        disabledLevels_ |= 1u << level;
}

void LogCapture::clear()
{
    const std::scoped_lock lock(mutex_);
    entries_.clear();
}

} // namespace Testing
