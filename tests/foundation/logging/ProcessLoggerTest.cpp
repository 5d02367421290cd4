#include "foundation/logging/ProcessLogger.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/logging/DebuggerOutput.h"
#include "tests/foundation/logging/LastEntry.h"
#include "tests/foundation/logging/LoadedProbe.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/Latch.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <thread>

namespace {

using namespace testing;
using Standin::FileLogFolder;
using Standin::ReadFileLog;
using Standin::ReadLogFile;
using Testing::LastEntry;
using Testing::LoadedProbe;
using Testing::SentEvent;
using Testing::TraceController;

constexpr uint32_t kSourceField = 6;
constexpr uint32_t kFunctionField = 8;
constexpr uint32_t kDllField = 9;
constexpr uint32_t kVersionField = 10;
constexpr uint32_t kGroupField = 11;

class ProcessLogger : public Test {
protected:
    ProcessLogger() { std::filesystem::remove_all(FileLogFolder()); }
};

TEST_F(ProcessLogger, TracesUnderTheIdentityThatItsFirstUseFinds)
{
    LoadedProbe probe;
    probe->SetIdentity(nullptr, L"Replaced", nullptr, 1);
    std::wstring group = L"The module's name";
    probe->SetIdentity(L"An application without settings", group.c_str(), nullptr, 0);
    group.assign(group.size(), L'?');
    EXPECT_TRUE(probe->IsLevelEnabled(LOG_ERROR));
    probe->SetIdentity(nullptr, L"Too late", nullptr, 1);
    probe->Log(LOG_ERROR, L"text");

    ASSERT_THAT(probe.controller.messages(), ElementsAre(L"text"));
    const SentEvent& event = probe.controller.events[0];
    EXPECT_EQ(event.text(kGroupField), L"The module's name");
    EXPECT_EQ(event.text(kSourceField), L"Probe");
    EXPECT_EQ(event.text(kFunctionField), L"Probe::Log");
    EXPECT_EQ(event.text(kDllField), L"LoggingProbe.dll");
    EXPECT_EQ(event.text(kVersionField), L"2.1.0.12");
}

TEST_F(ProcessLogger, HasDefaultNamesWhichANullDoesNotBringBack)
{
    Standin::EnableFileLog();
    LoadedProbe()->Log(LOG_NORMAL, L"by default");
    LoadedProbe probe;
    probe->SetIdentity(nullptr, nullptr, nullptr, 0);
    probe->Log(LOG_NORMAL, L"without names");

    EXPECT_THAT(ReadLogFile(FileLogFolder() + L"\\_no_group\\logging_tests\\logging_tests__no_host000.log"),
                EndsWith(L" Probe::Log()]$ by default\r\n"));
    EXPECT_THAT(ReadLogFile(FileLogFolder() + L"\\logging_tests\\logging_tests000.log"),
                EndsWith(L" without names\r\n"));
}

TEST_F(ProcessLogger, CutsOnlyVeryLongTextsForTheFileLogger)
{
    LoadedProbe probe;
    probe->SetIdentity(nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(probe->LogMessage(LOG_NORMAL, std::wstring(4160, L'x').c_str()), 0u);
    EXPECT_THAT(ReadFileLog(), EndsWith(L"$ " + std::wstring(4160, L'x') + L"\r\n"));
    probe->Log(LOG_ERROR, std::wstring(4161, L'y').c_str());
    EXPECT_THAT(ReadFileLog(), EndsWith(L"$ " + std::wstring(2080, L'y') + L"\r\n"));
    EXPECT_EQ(probe->LogMessage(LOG_ERROR, L""), 87u);
}

// The entry writer itself, with a plain logger that keeps the entry in memory it holds already: whatever the text's
// length, the road to Write takes no memory, so a long statement costs none and one made while memory runs out still
// reaches the logger.
TEST_F(ProcessLogger, HandsAPlainLoggerItsTextCutWithoutAllocating)
{
    ETWLogging::ProcessLogger processLogger;
    auto* const logger = new LastEntry;
    processLogger.logger.reset(logger);
    const struct {
        size_t length;
        size_t written;
    } cases[] = {{4160, 4160}, {4161, 2080}, {1 << 20, 2080}};
    for (const auto& [length, written] : cases) {
        SCOPED_TRACE(length);
        const std::wstring statement(length, L'z');
        DWORD result = 0;
        const auto write = [&] {
            EXPECT_NO_THROW(result =
                                WriteLogEntry(processLogger, LOG_WARNING, L"f", L"g", 1, L"%s", statement.c_str()));
        };
        EXPECT_FALSE(Testing::FailAllocation(1, Testing::Threads::Calling, write)) << "the statement took memory";
        EXPECT_EQ(result, LastEntry::kWritten);
        EXPECT_EQ(logger->level, LOG_WARNING);
        EXPECT_TRUE(logger->text == std::wstring(written, L'z'));
    }

    // A format that cannot be formatted gives an empty text, which the logger is left to refuse.
    EXPECT_EQ(WriteLogEntry(processLogger, LOG_ERROR, L"f", L"g", 1, nullptr), LastEntry::kWritten);
    EXPECT_EQ(logger->level, LOG_ERROR);
    EXPECT_THAT(logger->text, IsEmpty());
}

// Outside text cannot begin a line of its own: what an argument brings is escaped, the format's own line breaks stay,
// and the cut falls where it falls in the text without escapes.
TEST_F(ProcessLogger, HandsAPlainLoggerTheControlCharactersOfArgumentsAsEscapes)
{
    ETWLogging::ProcessLogger processLogger;
    auto* const logger = new LastEntry;
    processLogger.logger.reset(logger);
    const auto written = [&](const wchar_t* format, const std::wstring& argument) {
        EXPECT_EQ(WriteLogEntry(processLogger, LOG_ERROR, L"f", L"g", 1, format, argument.c_str()),
                  LastEntry::kWritten);
        return logger->text;
    };

    EXPECT_EQ(written(L"culture %s", L"de-DE\r\n01/01/2030 01:01:01 AM$ -- (Error)$ forged"),
              L"culture de-DE\\r\\n01/01/2030 01:01:01 AM$ -- (Error)$ forged");
    EXPECT_EQ(written(L"API response:\n%s\n", L"{\n\t\"a\":1\x1B}"), L"API response:\n{\\n\t\"a\":1\\x1B}\n");
    EXPECT_TRUE(written(L"%s", std::wstring(4159, L'x') + L'\n') == std::wstring(4159, L'x') + L"\\n");
    EXPECT_TRUE(written(L"%s", std::wstring(2079, L'y') + L"\n\r" + std::wstring(2100, L'y')) ==
                std::wstring(2079, L'y') + L"\\n");
}

// What the cut drops is not formatted again for the escapes, so a long argument costs no more memory than the text
// kept.
TEST_F(ProcessLogger, EscapesNoMoreOfALongArgumentThanTheCutKeeps)
{
    ETWLogging::ProcessLogger processLogger;
    auto* const logger = new LastEntry;
    processLogger.logger.reset(logger);
    const std::wstring dropped = L"<dropped by the cut>";
    const std::wstring reply = L"\n" + std::wstring(1 << 20, L'z') + dropped;
    const std::string droppedBytes(reinterpret_cast<const char*>(dropped.data()), dropped.size() * sizeof(wchar_t));

    DWORD result = 0;
    EXPECT_EQ(Testing::FreedBlocksHolding({droppedBytes},
                                          [&] {
                                              result = WriteLogEntry(processLogger, LOG_ERROR, L"f", L"g", 1,
                                                                     L"API response:\n%s", reply.c_str());
                                          }),
              0);
    EXPECT_EQ(result, LastEntry::kWritten);
    EXPECT_TRUE(logger->text == L"API response:\n\\n" + std::wstring(2080 - 15, L'z'));
}

TEST_F(ProcessLogger, LosesOnlyTheEntryThatMeetsAFailedRegistration)
{
    LoadedProbe probe;
    probe.controller.registerResult = ERROR_ACCESS_DENIED;
    EXPECT_EQ(probe->LogMessage(LOG_ERROR, L"lost"), 5u);
    EXPECT_EQ(probe->LogMessage(LOG_ERROR, L"sent"), 0u);
    probe.unload();
    EXPECT_THAT(probe.controller.messages(), ElementsAre(L"sent"));
    EXPECT_EQ(probe.controller.registrations, 1);
    EXPECT_THAT(probe.controller.unregistered, IsEmpty());
}

TEST_F(ProcessLogger, StaysWithoutALoggerWhenNoneCanBeBuilt)
{
    Standin::CreateKey(L"SOFTWARE\\Velcor.logging\\PNV");
    LoadedProbe probe;
    EXPECT_FALSE(probe->IsLevelEnabled(LOG_INFORMATION));
    Standin::DeleteKey(L"SOFTWARE\\Velcor.logging");
    EXPECT_EQ(probe->LogMessage(LOG_ERROR, L"lost"), 1627u);

    const Testing::DebuggerOutput debugger;
    probe->BaseLog(2, L"text");
    EXPECT_THAT(debugger.lines, ElementsAre(EndsWith(L": text\n")));
}

TEST_F(ProcessLogger, TakesTheBaseLibrarysLines)
{
    {
        LoadedProbe probe;
        probe.controller.levelAtRegistration = 1;
        probe->IsLevelEnabled(LOG_ERROR);
        for (const int level : {0, 1, 2, 3})
            probe->BaseLog(level, L"100%s");
        const auto hasLevel = [](int level) { return Property(&SentEvent::level, level); };
        EXPECT_THAT(probe.controller.events, ElementsAre(hasLevel(1), hasLevel(1), hasLevel(4), hasLevel(2)));
        EXPECT_THAT(probe.controller.messages(), Each(Eq(L"100%s")));
    }

    LoadedProbe probe;
    probe->SetIdentity(nullptr, nullptr, nullptr, 1);
    ASSERT_FALSE(probe->IsLevelEnabled(LOG_NORMAL));
    const std::wstring longText(5000, L'x');
    probe->BaseLog(0, longText.c_str());
    EXPECT_THAT(ReadFileLog(), EndsWith(L"(Normal)$ [logging_tests.e]$ " + longText + L"\r\n"));
}

TEST_F(ProcessLogger, IsCreatedOnceWhenThreadsRaceForIt)
{
    constexpr int kThreads = 8;
    LoadedProbe probe;
    Testing::Latch start(kThreads);
    std::vector<std::jthread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            start.arriveAndWait();
            probe->SetIdentity(nullptr, L"A name of some length", nullptr, 0);
            probe->Log(LOG_ERROR, L"text");
        });
    }
    threads.clear();
    probe.unload();
    EXPECT_EQ(probe.controller.registrations, 1);
    EXPECT_THAT(probe.controller.events, SizeIs(kThreads));
    EXPECT_EQ(probe.state.liveBlocks, 0);
}

TEST_F(ProcessLogger, DoesNoWorkForALevelThatIsOff)
{
    LoadedProbe probe;
    probe->Log(LOG_WARNING, L"creates the logger");
    const int allocations = probe.state.allocations;
    probe->Log(LOG_WARNING, L"off");
    EXPECT_EQ(probe.state.allocations, allocations);
    EXPECT_EQ(probe.state.evaluatedArguments, 0);
}

TEST_F(ProcessLogger, IsGoneForGoodAtUnload)
{
    for (const bool used : {true, false}) {
        SCOPED_TRACE(used);
        LoadedProbe probe;
        probe->SetIdentity(nullptr, L"A name of some length", nullptr, 0);
        if (used)
            probe->Log(LOG_ERROR, L"in time");
        probe.state.logAtUnload = true;
        const Testing::DebuggerOutput debugger;
        probe.unload();

        EXPECT_FALSE(probe.state.loggerFoundAtUnload);
        EXPECT_EQ(probe.state.liveBlocks, 0);
        EXPECT_THAT(probe.controller.events, SizeIs(used ? 1 : 0));
        EXPECT_EQ(probe.controller.unregistered,
                  std::vector<TRACEHANDLE>(used ? 1 : 0, TraceController::kRegistration));
        EXPECT_THAT(debugger.lines, ElementsAre(EndsWith(L": too late\n")));
    }
}

// Fails each allocation of the first statement in turn. The last round fails none.
TEST_F(ProcessLogger, SurvivesAFailedAllocationAndKeepsTheLastError)
{
    for (const int mechanism : {0, 1}) {
        int roundsWithoutProcessLogger = 0;
        for (int failing = 1, failed = true; failed; ++failing) {
            SCOPED_TRACE(Message() << "mechanism " << mechanism << ", allocation " << failing);
            LoadedProbe probe;
            probe->SetIdentity(nullptr, L"A name of some length", nullptr, mechanism);
            probe.failAllocation(failing);
            SetLastError(ERROR_DISK_FULL);
            probe->Log(LOG_ERROR, L"the first statement");
            ASSERT_EQ(GetLastError(), DWORD{ERROR_DISK_FULL});
            failed = probe.state.allocations >= std::exchange(probe.state.failingAllocation, 0);

            const std::wstring text = L"round " + std::to_wstring(failing);
            probe->Log(LOG_ERROR, text.c_str());
            if (!probe->HasProcessLogger())
                ++roundsWithoutProcessLogger;
            else if (mechanism == 1)
                ASSERT_THAT(ReadFileLog(), EndsWith(text + L"\r\n"));
            else
                ASSERT_THAT(probe.controller.messages(), Contains(text));
            probe.unload();
            ASSERT_EQ(probe.state.liveBlocks, 0);
        }
        EXPECT_EQ(roundsWithoutProcessLogger, 1) << "only the allocation of the process logger itself is final";
    }
}

} // namespace
