/*
 * Runs the file logger on real files below the program data folder and reads back its logs and its
 * `log.ini`. Each test starts from an emptied folder, places settings or files there, initialises
 * the logger and writes. The tests cover line contents, thresholds, refused entries, settings and
 * their repair, and the change from one file to the next. The last two check the named mutex that
 * orders writers, within one process and between two.
 */
#include "foundation/logging/file/Logging.h"

#include "foundation/ini/ObfuscatedIniReader.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/logging/DebuggerOutput.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <map>
#include <thread>

namespace {

using namespace ETWLogging;
using namespace testing;
using Faltrix::UniqueHandle;
using Standin::ReadLogFile;
using Standin::SetLogSetting;
using Standin::WriteFileBytes;
namespace fs = std::filesystem;

constexpr size_t kDefaultMaxSize = 262144;
// The size of the literal counts its terminating zero, which is taken off again. That leaves 23
// characters.
constexpr size_t kTimeLength = std::size("03/07/2024 09:05:01 PM$") - 1;

// The lines of a log, each without its time and its line break.
std::vector<std::wstring> LinesOf(const std::wstring& log)
{
    std::vector<std::wstring> lines;
    for (size_t start = 0; start < log.size();) {
        // A last line without a break ends at the end of the text. A line must be at least 23
        // characters long, or the length computed next would wrap round.
        const size_t end = std::min(log.find(L"\r\n", start), log.size());
        lines.push_back(log.substr(start + kTimeLength, end - start - kTimeLength));
        start = end + 2;
    }
    return lines;
}

// Gives nothing when the file cannot be loaded or the key is not in it, so a test can tell "not
// written" from 0.
std::optional<int> Setting(const std::wstring& folder, const wchar_t* key)
{
    Faltrix::CObfuscatedIniReader ini(true);
    int value = 0;
    return ini.Load(folder + L"\\log.ini") && ini.GetInt(L"Config", key, value) ? std::optional(value) : std::nullopt;
}

class FileLogger : public Test {
protected:
    // Clears logs and settings of earlier tests. The members are already built at this point, so
    // `common` is set, and what a test writes stays until the next one starts.
    FileLogger() { fs::remove_all(common); }

    void initialize() { ASSERT_EQ(logger.Initialize(L"Group", nullptr, L"Host", nullptr), 0u); }
    DWORD write(const wchar_t* text, LogLevel level = LOG_ERROR) { return logger.Write(L"f", L"g", 1, level, text); }
    // Fits the three digits of the name for an index from 0 to 9.
    std::wstring file(int index) const { return folder + L"\\logging_tests_Host00" + std::to_wstring(index) + L".log"; }
    std::vector<std::wstring> lines(int index = 0) const { return LinesOf(ReadLogFile(file(index))); }

    // Must stay ahead of `folder`, which is built from it, since members are initialised in the
    // order of their declaration.
    const std::wstring common = L"C:\\ProgramData\\Velcor\\QVLOGS";
    const std::wstring folder = common + L"\\Group\\logging_tests";
    CLogging logger;
};

TEST_F(FileLogger, AppendsUtf16LinesAfterOneByteOrderMark)
{
    initialize();
    // Initialising alone creates nothing; the folder appears with the first entry.
    EXPECT_FALSE(fs::exists(common));
    EXPECT_EQ(write(L"Gr\u00FC\u00DFe \u65E5\u672C"), 0u);
    // Counted after the first entry, so that whatever the logger keeps open is included and the
    // second entry must not add to it.
    const size_t handles = Testing::OpenHandleCount();
    // Write does not look at the threshold, unlike Log.
    EXPECT_EQ(write(L"below the threshold", LOG_NORMAL), 0u);
    EXPECT_EQ(Testing::OpenHandleCount(), handles);

    EXPECT_THAT(Standin::ReadFileBytes(file(0)), StartsWith("\xFF\xFE"));
    // The program column holds 15 characters, which cuts logging_tests.exe to "logging_tests.e".
    EXPECT_THAT(lines(), ElementsAre(L" -- (Error)$ [logging_tests.e]$ Gr\u00FC\u00DFe \u65E5\u672C",
                                     L" -- (Normal)$ [logging_tests.e]$ below the threshold"));
    // Default settings are not written out.
    EXPECT_FALSE(fs::exists(folder + L"\\log.ini"));
}

TEST_F(FileLogger, LeavesOutAMissingGroupAndHostAndShowsTheGivenModule)
{
    // 0x15 includes 0x10 for the program and 0x4 for the identifiers. The remaining 0x1 adds no
    // field to the line.
    SetLogSetting(common, L"Options", 0x15);
    ASSERT_EQ(logger.Initialize(nullptr, GetModuleHandleW(L"ntdll.dll"), nullptr, nullptr), 0u);
    const Testing::DebuggerOutput debugger;
    EXPECT_EQ(write(L"text", LOG_INFORMATION_MAX), 0u);

    // Without a group the folder level is left out, and without a host the file name has no
    // underscore part.
    const std::wstring log = ReadLogFile(common + L"\\logging_tests\\logging_tests000.log");
    wchar_t expected[100];
    _snwprintf(expected, std::size(expected), L" -- (Information)$ [      ntdll.dll]$ [PID:%5lu TID:%5lu]$ text",
               GetCurrentProcessId(), GetCurrentThreadId());
    EXPECT_THAT(LinesOf(log), ElementsAre(expected));
    // The debugger gets the very same line, with its time and line break.
    EXPECT_THAT(debugger.lines, ElementsAre(log));
}

TEST_F(FileLogger, FormatsAtEachLevelAndCutsLongTexts)
{
    SetLogSetting(common, L"Options", 0);
    initialize();
    const std::wstring longText(5000, L'x');
    // LogNormal and LogWarning write below the default threshold of 3, while Log with the same
    // warning level further down is dropped.
    logger.LogNormal(L"f", L"g", 1, L"%s", longText.c_str());
    logger.LogWarning(L"f", L"g", 1, L"%d", 2);
    logger.LogInformation(L"f", L"g", 1, L"%d", 3);
    logger.LogError(L"f", L"g", 1, L"%d", 4);
    logger.LogCritical(L"f", L"g", 1, L"%d", 5);
    logger.Log(LOG_WARNING, L"f", L"g", 1, L"below the threshold");
    logger.Log(LOG_INFORMATION, L"f", L"g", 1, L"%s", longText.c_str());
    write(longText.c_str());

    // Formatted texts are cut to 4159 characters. The last entry comes from Write, which formats
    // nothing and keeps all 5000.
    const std::wstring cut(4159, L'x');
    EXPECT_THAT(lines(),
                ElementsAre(L" -- (Normal)$ " + cut, L" -- (Warning)$ 2", L" -- (Information)$ 3", L" -- (Error)$ 4",
                            L" -- (Critical)$ 5", L" -- (Information)$ " + cut, L" -- (Error)$ " + longText));
}

TEST_F(FileLogger, EnableZeroStopsOnlyLog)
{
    SetLogSetting(folder, L"Enable", 0);
    initialize();
    EXPECT_FALSE(logger.IsEnabled());
    // The level check looks at the threshold alone and still says yes when logging is switched
    // off.
    EXPECT_TRUE(logger.IsLevelEnabled(LOG_ERROR, nullptr, nullptr));
    logger.Log(LOG_ERROR, L"f", L"g", 1, L"stopped");
    write(L"written");
    EXPECT_THAT(lines(), ElementsAre(EndsWith(L" written")));
}

TEST_F(FileLogger, RefusesBadEntriesAndGoesOn)
{
    EXPECT_EQ(write(L"not initialised"), 87u);
    initialize();
    EXPECT_EQ(write(nullptr), 87u);
    EXPECT_EQ(write(L""), 87u);
    // Null and empty texts are refused before a file is made.
    EXPECT_FALSE(fs::exists(file(0)));
    EXPECT_EQ(write(L"no such level", 0), 87u);
    EXPECT_EQ(write(L"no such level", 7), 87u);
    // A bad level is noticed later: the file exists by then, but it holds just the byte order
    // mark.
    EXPECT_EQ(Standin::ReadFileBytes(file(0)), "\xFF\xFE");
    {
        // Share mode 0 locks out every other open of the file until the handle is closed at the
        // end of this block.
        const UniqueHandle viewer = Faltrix::OpenFileHandle(file(0).c_str(), GENERIC_READ, 0, OPEN_EXISTING);
        EXPECT_EQ(write(L"locked out"), DWORD{ERROR_SHARING_VIOLATION});
    }
    // A failed entry is lost, but the logger stays on and writes the next one.
    EXPECT_EQ(write(L"written"), 0u);
    EXPECT_THAT(lines(), ElementsAre(EndsWith(L" written")));
}

TEST_F(FileLogger, TurnsItselfOffWhenItsFolderCannotBeMade)
{
    // A file with the folder's name keeps the folder from being created.
    WriteFileBytes(common + L"\\Group", "a file in the folder's place");
    initialize();
    EXPECT_EQ(write(L"lost"), 87u);
    fs::remove(common + L"\\Group");
    // The obstacle is gone, yet the entry is still refused: the logger does not try the folder
    // again until it is initialised anew.
    EXPECT_EQ(write(L"lost as well"), 87u);
    EXPECT_FALSE(logger.IsEnabled());
    EXPECT_FALSE(logger.IsLevelEnabled(LOG_INFORMATION_MAX, nullptr, nullptr));

    EXPECT_EQ(logger.Uninitialize(), 0u);
    initialize();
    EXPECT_TRUE(logger.IsEnabled());
    // The severity is back at its default after the logger had turned itself off.
    EXPECT_EQ(logger.GetSeverity(), 3u);
    EXPECT_EQ(write(L"written"), 0u);
}

TEST_F(FileLogger, IsInitialisedOnceAndWithUsableNames)
{
    // 20002 answers a logger that is not initialised, 20001 further down one that already is.
    EXPECT_EQ(logger.Uninitialize(), 20002u);
    EXPECT_EQ(logger.Initialize(L"", nullptr, nullptr, nullptr), 87u);
    EXPECT_EQ(logger.Initialize(nullptr, nullptr, L"", nullptr), 87u);
    initialize();
    EXPECT_EQ(logger.Initialize(L"Other", nullptr, nullptr, nullptr), 20001u);
}

TEST_F(FileLogger, KeepsItsSettingsInRange)
{
    // Gives one value to all three setters, so the results show each range side by side.
    const auto settingsAfter = [&](unsigned value) {
        logger.SetMaxEntries(value);
        logger.SetMaxSize(value);
        logger.SetSeverity(value);
        return std::array{logger.GetMaxEntries(), logger.GetMaxSize(), logger.GetSeverity()};
    };
    // Zero is raised to each minimum: 2 files, 262144 bytes and severity 1.
    EXPECT_THAT(settingsAfter(0), ElementsAre(2, 262144, 1));
    // 5 is in range for the files and the severity, but the size is raised again.
    EXPECT_THAT(settingsAfter(5), ElementsAre(5, 262144, 5));
    EXPECT_THAT(settingsAfter(UINT_MAX), ElementsAre(100, 10485760, 6));
}

TEST_F(FileLogger, NeverWritesTheProgramDataFolderPastItsBuffer)
{
    std::wstring buffer(16, L'#');
    EXPECT_EQ(logger.GetProgramDataFolder(nullptr, 16), 87u);
    EXPECT_EQ(logger.GetProgramDataFolder(buffer.data(), 0), 80u);
    // The path has 14 characters and needs 15 places with its terminating zero. With 14 places, 13
    // characters and the zero are written.
    EXPECT_EQ(logger.GetProgramDataFolder(buffer.data(), 14), 80u);
    // The two marks at the end show that nothing was written past the given size. The length 16 is
    // explicit because the text contains a zero.
    EXPECT_EQ(buffer, std::wstring(L"C:\\ProgramDat\0##", 16));
    EXPECT_EQ(logger.GetProgramDataFolder(buffer.data(), 15), 0u);
    EXPECT_STREQ(buffer.c_str(), L"C:\\ProgramData");
}

TEST_F(FileLogger, TakesTheProgramsSettingThenTheCommonOneAndRepairsInvalidOnes)
{
    using Value = std::optional<int>;
    const Value none;
    // In the second row the program's 0 is valid and taken, so the common 7 is not looked at and
    // stays unrepaired. In the third the program's 7 is invalid and replaced by the default 3 in
    // its file, but the common 6 is the value taken. Severity 0 is accepted from a file, although
    // the setter raises it to 1.
    const struct {
        const wchar_t* key;
        unsigned (CLogging::*get)() const;
        Value program, common;
        unsigned taken;
        Value programAfter, commonAfter;
    } cases[] = {
        {L"Severity", &CLogging::GetSeverity, none, none, 3, none, none},
        {L"Severity", &CLogging::GetSeverity, 0, 7, 0, 0, 7},
        {L"Severity", &CLogging::GetSeverity, 7, 6, 6, 3, 6},
        {L"Severity", &CLogging::GetSeverity, none, -1, 3, none, 3},
        {L"MaxEntries", &CLogging::GetMaxEntries, none, 100, 100, none, 100},
        {L"MaxEntries", &CLogging::GetMaxEntries, 101, 1, 3, 3, 3},
        {L"MaxSize", &CLogging::GetMaxSize, 10485760, none, 10485760, 10485760, none},
        {L"MaxSize", &CLogging::GetMaxSize, 262143, 10485761, 262144, 262144, 262144},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        // Each case needs a clean folder, as repaired values would otherwise carry over to the
        // next.
        fs::remove_all(common);
        if (test.program)
            SetLogSetting(folder, test.key, *test.program);
        if (test.common)
            SetLogSetting(common, test.key, *test.common);

        initialize();
        EXPECT_EQ((logger.*test.get)(), test.taken);
        EXPECT_EQ(Setting(folder, test.key), test.programAfter);
        EXPECT_EQ(Setting(common, test.key), test.commonAfter);
        // Without this the next case could not initialise the logger again.
        logger.Uninitialize();
    }
}

TEST_F(FileLogger, IgnoresPlainSettingsAndGivesUpOnOneItCannotRepair)
{
    WriteFileBytes(folder + L"\\log.ini", "[Config]\r\nMaxEntries=5\r\n");
    SetLogSetting(folder, L"Severity", 9);
    SetLogSetting(common, L"Severity", 1);
    // Shares reading but not writing, so the logger can read the invalid severity 9 but cannot
    // replace it.
    const UniqueHandle reader =
        Faltrix::OpenFileHandle((folder + L"\\log.ini").c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    initialize();
    EXPECT_EQ(logger.GetMaxEntries(), 3u);
    // The default is taken, not the common value 1: after a failed repair the search does not go
    // on.
    EXPECT_EQ(logger.GetSeverity(), 3u);
}

TEST_F(FileLogger, RotatesWhenAFileIsFullAndComesRoundToTheFirst)
{
    initialize();
    // Two bytes below the limit. The size is compared before the line is added, so a whole line
    // still goes in and the file ends up larger than the limit.
    WriteFileBytes(file(0), std::string(kDefaultMaxSize - 2, 'x'));
    write(L"still fits");
    EXPECT_THAT(ReadLogFile(file(0)), EndsWith(L" still fits\r\n"));

    // With the default of 3 files the order is 1, 2 and then 0 again, whose old contents must be
    // gone.
    for (const int next : {1, 2, 0}) {
        SCOPED_TRACE(next);
        write(L"first");
        write(L"second");
        EXPECT_THAT(Standin::ReadFileBytes(file(next)), StartsWith("\xFF\xFE"));
        EXPECT_THAT(lines(next), ElementsAre(EndsWith(L" first"), EndsWith(L" second")));
        EXPECT_EQ(Setting(folder, L"LastLogIdx"), next);
        // Brings the file to the limit, so that the next round's first entry moves on.
        fs::resize_file(file(next), kDefaultMaxSize);
    }
    EXPECT_FALSE(fs::exists(file(3)));
}

TEST_F(FileLogger, StartsOverWhenTheRecordedIndexIsOutOfRange)
{
    initialize();
    // Valid indexes are 0 to 2 here, so these lie just outside on either side. The logger then
    // starts file 0 afresh and records 0.
    for (const int index : {3, -1}) {
        WriteFileBytes(file(0), "old text");
        SetLogSetting(folder, L"LastLogIdx", index);
        EXPECT_EQ(write(L"new"), 0u);
        EXPECT_THAT(lines(), ElementsAre(L" -- (Error)$ [logging_tests.e]$ new"));
        EXPECT_EQ(Setting(folder, L"LastLogIdx"), 0);
    }
}

TEST_F(FileLogger, WaitsSevenSecondsForAStuckProcessHoweverManyThreadsWrite)
{
    initialize();
    // Opens a mutex that must already exist, so this also shows that initialising the logger
    // creates it.
    const UniqueHandle mutex(OpenMutexW(MUTEX_ALL_ACCESS, FALSE, L"logging_tests_CAD0E02E86CD4436B6318C111B9092AC"));
    ASSERT_TRUE(mutex);
    // Held by the test's own thread, which stands in for another process that does not let go.
    const Faltrix::TimedMutexLock stuck(mutex.get(), 0);

    const ULONGLONG start = GetTickCount64();
    {
        const std::jthread first([&] { write(L"one"); });
        const std::jthread second([&] { write(L"two"); });
    }
    // Two waits of seven seconds one after the other would take 14, so the upper bound shows that
    // the threads do not wait in turn.
    EXPECT_THAT(GetTickCount64() - start, AllOf(Gt(6900u), Lt(13900u)));
    // After the wait both lines are written without the mutex. Their order is left open.
    EXPECT_THAT(lines(), UnorderedElementsAre(EndsWith(L" one"), EndsWith(L" two")));
}

UniqueHandle StartWriter(const std::wstring& arguments)
{
    // CreateProcessW may change the command line in place, so it needs a text that can be written
    // to.
    std::wstring command = L'"' + Standin::StagedFile(L"LogWriter.exe") + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    EXPECT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // The thread handle is not needed and closes on return. The caller gets the process handle to
    // wait on.
    const UniqueHandle thread(process.hThread);
    return UniqueHandle(process.hProcess);
}

TEST_F(FileLogger, LosesAndTearsNoLineOfSeveralThreadsInTwoProcesses)
{
    constexpr DWORD kPatienceMs = 120'000;
    // 100 files leave room for all lines. With the default of 3, the files would come round and
    // overwrite the first lines.
    SetLogSetting(common, L"MaxEntries", 100);
    // Created before the writers start, under names shared with them. Each writer is waited for
    // once, so both are ready before either may begin.
    const UniqueHandle ready(CreateSemaphoreW(nullptr, 0, 2, L"LogWriterReady"));
    // Stays signalled until it is reset, so one SetEvent lets both processes go.
    const UniqueHandle go(CreateEventW(nullptr, TRUE, FALSE, L"LogWriterGo"));
    const UniqueHandle writers[] = {StartWriter(L"A 3 120"), StartWriter(L"B 3 120")};
    for (size_t i = 0; i < std::size(writers); ++i)
        EXPECT_EQ(WaitForSingleObject(ready.get(), kPatienceMs), WAIT_OBJECT_0);
    SetEvent(go.get());
    for (const UniqueHandle& writer : writers)
        ASSERT_EQ(WaitForSingleObject(writer.get(), kPatienceMs), WAIT_OBJECT_0);

    const std::wstring start = L" -- (Error)$ [  LogWriter.exe]$ ";
    std::map<std::wstring, int> counts;
    for (const std::wstring& line : LinesOf(Standin::ReadFileLog(L"Writers"))) {
        const std::wstring thread = line.substr(start.size(), 2);
        // The count starts at 0 for each thread and rises by line, so a lost, torn or reordered
        // line differs from the expected text.
        ASSERT_EQ(line, start + thread + L' ' + std::to_wstring(counts[thread]++) + L' ' + std::wstring(1000, L'.'));
    }
    // Three threads in each of two processes make six names with 120 lines each.
    EXPECT_THAT(counts, AllOf(SizeIs(6), Each(Pair(_, 120))));
    // 720 lines of about 2,126 bytes fill five files and begin a sixth.
    EXPECT_EQ(Setting(common + L"\\Writers\\LogWriter", L"LastLogIdx"), 5);
}

} // namespace
