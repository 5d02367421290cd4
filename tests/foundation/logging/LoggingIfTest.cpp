#include "foundation/logging/LoggingIf.h"

#include "tests/foundation/logging/LastEntry.h"
#include "tests/support/AllocationFailure.h"

#include <gmock/gmock.h>

namespace {

using namespace ETWLogging;
using namespace testing;
using Testing::LastEntry;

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

TEST(LoggingInterface, EscapesWhatArgumentsBringAfterTheCut)
{
    LastEntry logger;
    EXPECT_EQ(logger.LogError(L"f", L"g", 1, L"%s\n", L"a\r\nb"), LastEntry::kWritten);
    EXPECT_EQ(logger.text, L"a\\r\\nb\n");
    EXPECT_EQ(logger.LogError(L"f", L"g", 1, L"%s\n", (std::wstring(4157, L'x') + L"\r\n").c_str()),
              LastEntry::kWritten);
    EXPECT_TRUE(logger.text == std::wstring(4157, L'x') + L"\\r\\n");
}

} // namespace
