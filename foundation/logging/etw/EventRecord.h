// What one trace event says, and the payload in which the suite's trace readers expect it.
#pragma once

#include "foundation/logging/etw/PayloadBuffer.h"

#include <windows.h>

#include <string_view>

namespace ETWLogging {

// It lives within one write, and its texts belong to the logger and to the caller.
struct EventRecord {
    DWORD processId = 0;
    DWORD threadId = 0;
    std::wstring_view processName;
    std::wstring_view file;
    int line = 0;
    std::wstring_view function;
    std::wstring_view dllFileName;
    std::wstring_view dllVersion;
    std::wstring_view group;
    std::wstring_view message;
};

// Appends ten fields, each an identifier (32 bits), a type (32 bits), a length in bytes (16 bits) and the data, without
// padding. False when a text is too long for that.
bool SerializeEventRecord(const EventRecord& record, PayloadBuffer& payload);

} // namespace ETWLogging
