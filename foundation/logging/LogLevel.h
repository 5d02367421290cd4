// The levels of a log entry. A threshold passes the levels whose numbers are at least as high, whatever their names.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

using LogLevel = uint32_t;

inline constexpr LogLevel LOG_NORMAL = 1;
inline constexpr LogLevel LOG_WARNING = 2;
inline constexpr LogLevel LOG_INFORMATION = 3;
inline constexpr LogLevel LOG_ERROR = 4;
inline constexpr LogLevel LOG_CRITICAL = 5;
inline constexpr LogLevel LOG_INFORMATION_MAX = 6;

namespace ETWLogging {

// Null for a number that is not a level.
constexpr const wchar_t* LogLevelName(LogLevel level)
{
    constexpr std::array kNames = {L"Normal", L"Warning", L"Information", L"Error", L"Critical", L"Information"};
    return level >= LOG_NORMAL && level <= LOG_INFORMATION_MAX ? kNames[level - 1] : nullptr;
}

constexpr LogLevel NearestLogLevel(unsigned number)
{
    return std::clamp(number, LOG_NORMAL, LOG_INFORMATION_MAX);
}

} // namespace ETWLogging
