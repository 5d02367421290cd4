#include "foundation/logging/LoggingIf.h"

#include "tests/support/AllocationFailure.h"

#include <gmock/gmock.h>

namespace {

using namespace ETWLogging;
using namespace testing;

// Keeps the last entry that reaches Write, in memory that it holds already, so that a statement that allocates shows.
class LastEntry final : public CLoggingIf {
public:
    static constexpr DWORD kWritten = 0x5A5A;

    LastEntry() { text.reserve(8192); }

    DWORD Write(const wchar_t*, const wchar_t*, int, LogLevel entryLevel, const wchar_t* entryText) override
    {
        level = entryLevel;
        text.assign(entryText);
        return kWritten;
    }

    DWORD Initialize(const wchar_t*, HMODULE, const wchar_t*, LoggingConfigListenerIf*) override { return 0; }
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

TEST(LoggingInterface, WritesEachLevelsStatementCutAt4159CharactersWithoutAllocating)
{
    using Entry = DWORD (CLoggingIf::*)(const wchar_t*, const wchar_t*, int, const wchar_t*, ...);
    const std::pair<Entry, LogLevel> entries[] = {{&CLoggingIf::LogNormal, LOG_NORMAL},
                                                  {&CLoggingIf::LogError, LOG_ERROR},
                                                  {&CLoggingIf::LogWarning, LOG_WARNING},
                                                  {&CLoggingIf::LogCritical, LOG_CRITICAL},
                                                  {&CLoggingIf::LogInformation, LOG_INFORMATION}};
    const std::wstring statement(1 << 20, L'x');
    LastEntry logger;
    for (const auto& [entry, level] : entries) {
        SCOPED_TRACE(level);
        DWORD result = 0;
        EXPECT_FALSE(Testing::FailAllocation(1, Testing::Threads::Calling, [&] {
            result = (logger.*entry)(L"f", L"g", 1, L"%s", statement.c_str());
        })) << "the statement took memory";
        EXPECT_EQ(result, LastEntry::kWritten);
        EXPECT_EQ(logger.level, level);
        EXPECT_TRUE(logger.text == std::wstring(4159, L'x'));
    }
}

} // namespace
