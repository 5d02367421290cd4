#include "foundation/logging/file/LogLine.h"

#include "foundation/text/Format.h"

#include <cwchar>

namespace ETWLogging {
namespace {

using Faltrix::AppendFormat;

// More than all the fields around the text can take, so that a line is allocated once.
constexpr size_t kRoomForFields = 200;

void AppendTime(std::wstring& line, const SYSTEMTIME& time)
{
    const int hour = time.wHour % 12 == 0 ? 12 : time.wHour % 12;
    AppendFormat(line, L"%02hu/%02hu/%hu %02hu:%02hu:%02hu %s$", time.wMonth, time.wDay, time.wYear, hour, time.wMinute,
                 time.wSecond, time.wHour < 12 ? L"AM" : L"PM");
}

const wchar_t* AfterLastBackslash(const wchar_t* path)
{
    const wchar_t* backslash = std::wcsrchr(path, L'\\');
    return backslash ? backslash + 1 : path;
}

} // namespace

std::wstring FormatLogLine(const LogLine& entry, unsigned options)
{
    std::wstring line;
    line.reserve(kRoomForFields + entry.text.size());
    AppendTime(line, entry.time);
    AppendFormat(line, L" -- (%s)$", LogLevelName(entry.level));

    if (options & kLogOptionProgram)
        AppendFormat(line, L" [%15.15s]$", entry.program);
    if (options & kLogOptionIdentifiers)
        AppendFormat(line, L" [PID:%5d TID:%5d]$", entry.processId, entry.threadId);
    // A field that has nothing to show keeps its blank.
    if (options & kLogOptionSource) {
        line += L' ';
        if (entry.file)
            AppendFormat(line, L"[%20.20s:%5d]$", AfterLastBackslash(entry.file), entry.line);
    }
    if (options & kLogOptionFunction) {
        line += L' ';
        if (entry.function)
            AppendFormat(line, L"[%40.40s()]$", entry.function);
    }

    line += L' ';
    line += entry.text;
    if (!entry.text.ends_with(L'\n'))
        line += L"\r\n";
    return line;
}

} // namespace ETWLogging
