// One program's numbered log files, which take turns. Which one is in use is looked up on disk for every line, because
// other processes write to them too; the caller holds the program's mutex.
#pragma once

#include "foundation/win/Handles.h"

#include <string>
#include <string_view>

namespace ETWLogging {

struct LogFiles {
    std::wstring pathPrefix; // what precedes a file's number
    std::wstring iniPath;    // records the number in use
};

// Opens the file that the next line belongs in, moving on to the next one when it has reached `maxSize` bytes.
DWORD OpenCurrentLogFile(const LogFiles& files, unsigned maxEntries, unsigned maxSize, Faltrix::UniqueHandle& file);

DWORD AppendToLogFile(HANDLE file, std::wstring_view text);

} // namespace ETWLogging
