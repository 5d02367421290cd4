// How every component logs. Any thread may.
//
//     constexpr wchar_t kLogSource[] = L"MessageBusClient";
//     LOG(LOG_ERROR, L"Quenra::MessageBusClient::internalPublish", L"Failed to publish %s.", name);
//
// The level is tested before an argument is evaluated, and the format is checked as Format.h describes. A log statement
// never throws and leaves the thread's last error alone, so it may stand in a destructor or next to a failed call.
#pragma once

#include "foundation/logging/LogLevel.h"
#include "foundation/text/Format.h"
#include "foundation/win/LastError.h"

#include <windows.h>

#define LOG(level, function, ...) LOG_FROM(kLogSource, level, function, __VA_ARGS__)

// For code that logs under more than one source name.
#define LOG_FROM(source, level, function, ...)                                                                         \
    do {                                                                                                               \
        try {                                                                                                          \
            if (::ETWLogging::IsLogLevelEnabled(level)) {                                                              \
                const ::Faltrix::LastErrorKeeper keepLastError;                                                        \
                ::ETWLogging::LogMessage(level, source, function, __LINE__, __VA_ARGS__);                              \
            }                                                                                                          \
        } catch (...) {                                                                                                \
        }                                                                                                              \
    } while (false)

namespace ETWLogging {

// Names the deliverable's logger. It has an effect only before the first log statement. The strings are copied.
void SetLoggingIdentity(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                        int mechanism);

bool IsLogLevelEnabled(LogLevel level);

namespace internal {
DWORD LogMessageUnchecked(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                          ...);
}

template <typename... Args>
DWORD LogMessage(LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                 Faltrix::FormatFor<Args...> format, const Args&... arguments)
{
    return internal::LogMessageUnchecked(level, file, function, line, format.text,
                                         Faltrix::internal::AsVariadic(arguments)...);
}

} // namespace ETWLogging
