// The file logger's "log.ini" files, in which only scrambled values count. Other processes use the same files, so the
// caller holds the program's mutex.
#pragma once

#include "foundation/logging/LogLevel.h"
#include "foundation/logging/file/LogLine.h"

#include <climits>
#include <string>

namespace ETWLogging {

struct LogSetting {
    const wchar_t* key;
    unsigned fallback;
    unsigned min = 0;
    unsigned max = UINT_MAX;
};

inline constexpr LogSetting kEnableSetting{L"Enable", 1};
inline constexpr LogSetting kMaxSizeSetting{L"MaxSize", 0x40000, 0x40000, 0xA00000};
inline constexpr LogSetting kMaxEntriesSetting{L"MaxEntries", 3, 2, 100};
inline constexpr LogSetting kSeveritySetting{L"Severity", LOG_INFORMATION, 0, LOG_INFORMATION_MAX};
inline constexpr LogSetting kOptionsSetting{L"Options", kLogOptionProgram};

struct LogSettings {
    unsigned enable = kEnableSetting.fallback;
    unsigned maxSize = kMaxSizeSetting.fallback;
    unsigned maxEntries = kMaxEntriesSetting.fallback;
    unsigned severity = kSeveritySetting.fallback;
    unsigned options = kOptionsSetting.fallback;
};

// A valid value in the program's file wins, then one in the common file, then the default. An invalid value is replaced
// with the default in its file; where that fails, and when neither file exists, the setting stays as it is.
void LoadLogSettings(const std::wstring& programIni, const std::wstring& commonIni, LogSettings& settings);

// The number of the log file in use; 0 when none is recorded.
unsigned ReadLastLogIndex(const std::wstring& programIni);
bool WriteLastLogIndex(const std::wstring& programIni, unsigned index);

} // namespace ETWLogging
