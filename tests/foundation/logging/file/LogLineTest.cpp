/*
 * Checks the text of a log line against a fixed sample: which option bits select which fields, how
 * names are padded or cut, and how the hour is written.
 */
#include "foundation/logging/file/LogLine.h"

#include <gmock/gmock.h>

namespace {

using namespace ETWLogging;
using testing::StartsWith;

LogLine SampleLine()
{
    // The names are shorter than their columns, so padding shows, and the text holds a %s that
    // must not be formatted.
    return {.time = {.wYear = 2024,
                     .wMonth = 3,
                     .wDayOfWeek = 4,
                     .wDay = 7,
                     .wHour = 21,
                     .wMinute = 5,
                     .wSecond = 1,
                     .wMilliseconds = 0},
            .level = LOG_ERROR,
            .program = L"program.exe",
            .processId = 412,
            .threadId = 123456,
            .file = L"message\\ReplyImpl",
            .line = 42,
            .function = L"Reply::get",
            .text = L"100%s done"};
}

const std::wstring kStart = L"03/07/2024 09:05:01 PM$ -- (Error)$";

TEST(LogLine, HasTheFieldsThatTheOptionsSelect)
{
    const std::wstring program = L" [    program.exe]$";
    const std::wstring identifiers = L" [PID:  412 TID:123456]$";
    const std::wstring source = L" [           ReplyImpl:   42]$";
    const std::wstring function = L" [" + std::wstring(30, L' ') + L"Reply::get()]$";
    // Bits 0x1 and 0x2 add no field. The fields keep one order, whatever the order of their bits:
    // 0x4 comes second, after 0x10.
    const std::pair<unsigned, std::wstring> cases[] = {
        {0x1 | 0x2, L""}, {0x10, program},  {0x4, identifiers},
        {0x8, source},    {0x20, function}, {0x3C, program + identifiers + source + function},
    };
    for (const auto& [options, fields] : cases)
        EXPECT_EQ(FormatLogLine(SampleLine(), options), kStart + fields + L" 100%s done\r\n");
}

TEST(LogLine, CutsLongNamesAndKeepsTheBlankOfAMissingOne)
{
    LogLine line = SampleLine();
    // One character longer than its column of 15; the file name is cut at 20 and the function at
    // 40.
    line.program = L"123456789012345X";
    line.file = L"C:\\a\\12345678901234567890XXXXX";
    line.function = L"1234567890123456789012345678901234567890X";
    // Already ends in a line break, so none is added.
    line.text = L"has its own break\n";
    EXPECT_EQ(FormatLogLine(line, 0x38), kStart +
                                             L" [123456789012345]$ [12345678901234567890:   42]$"
                                             L" [1234567890123456789012345678901234567890()]$ has its own break\n");

    // Each missing name leaves just its leading blank. Two of them and the blank before the text
    // make three.
    line.file = line.function = nullptr;
    EXPECT_EQ(FormatLogLine(line, 0x28), kStart + L"   has its own break\n");
}

TEST(LogLine, UsesATwelveHourClock)
{
    // Hour 0 and hour 12 are both written as 12 and differ in AM and PM.
    const std::pair<WORD, std::wstring> cases[] = {
        {0, L"12:05:01 AM"}, {11, L"11:05:01 AM"}, {12, L"12:05:01 PM"}, {13, L"01:05:01 PM"}, {23, L"11:05:01 PM"}};
    for (const auto& [hour, text] : cases) {
        LogLine line = SampleLine();
        line.time.wHour = hour;
        EXPECT_THAT(FormatLogLine(line, 0), StartsWith(L"03/07/2024 " + text + L"$"));
    }
}

} // namespace
