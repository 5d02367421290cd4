// The levels of a log entry. A threshold passes the levels whose numbers are at least as high, whatever their names.
#pragma once

#include <cstdint>

using LogLevel = uint32_t;

inline constexpr LogLevel LOG_NORMAL = 1;
inline constexpr LogLevel LOG_WARNING = 2;
inline constexpr LogLevel LOG_INFORMATION = 3;
inline constexpr LogLevel LOG_ERROR = 4;
inline constexpr LogLevel LOG_CRITICAL = 5;
inline constexpr LogLevel LOG_INFORMATION_MAX = 6;
