// The layout of one line of a log file.
#pragma once

#include "foundation/logging/LogLevel.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace ETWLogging {

// The bits of the "Options" setting.
inline constexpr unsigned kLogOptionDebugger = 0x1;
inline constexpr unsigned kLogOptionIdentifiers = 0x4;
inline constexpr unsigned kLogOptionSource = 0x8;
inline constexpr unsigned kLogOptionProgram = 0x10;
inline constexpr unsigned kLogOptionFunction = 0x20;

struct LogLine {
    SYSTEMTIME time;
    LogLevel level; // one that has a name
    const wchar_t* program;
    DWORD processId;
    DWORD threadId;
    const wchar_t* file; // may be null
    int line;
    const wchar_t* function; // may be null
    std::wstring_view text;
};

// The line with the fields that `options` selects, and with its line break.
std::wstring FormatLogLine(const LogLine& entry, unsigned options);

} // namespace ETWLogging
