// A plain logger that keeps the last entry reaching its Write, in memory that it holds already, so that a test can
// tell whether the road to Write allocated.
#pragma once

#include "foundation/logging/LoggingIf.h"

#include <string>

namespace Testing {

class LastEntry final : public ETWLogging::CLoggingIf {
public:
    static constexpr DWORD kWritten = 0x5A5A;

    LastEntry() { text.reserve(8192); }

    DWORD Write(const wchar_t*, const wchar_t*, int, LogLevel entryLevel, const wchar_t* entryText) override
    {
        level = entryLevel;
        text.assign(entryText);
        return kWritten;
    }

    DWORD Initialize(const wchar_t*, HMODULE, const wchar_t*, ETWLogging::LoggingConfigListenerIf*) override
    {
        return 0;
    }
    DWORD EnsureStarted() override { return 0; }
    DWORD Uninitialize() override { return 0; }
    void SetEnabled(bool) override {}
    bool IsEnabled() const override { return true; }
    void Log(LogLevel, const wchar_t*, const wchar_t*, int, const wchar_t*, ...) override {}
    bool IsLevelEnabled(LogLevel, const wchar_t*, const wchar_t*) const override { return true; }
    void SetMaxEntries(unsigned) override {}
    unsigned GetMaxEntries() const override { return 0; }
    void SetMaxSize(unsigned) override {}
    unsigned GetMaxSize() const override { return 0; }
    void SetSeverity(unsigned) override {}
    unsigned GetSeverity() const override { return 0; }

    LogLevel level = 0;
    std::wstring text;
};

} // namespace Testing
