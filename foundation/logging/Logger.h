// The base library's own logger: it formats a line and hands it to the deliverable's one registered handler. Any thread
// may call it, and nothing here throws.
#pragma once

#include "foundation/logging/LoggingHandler.h"
#include "foundation/text/Format.h"

namespace Faltrix {

class CLogger {
public:
    // Registers the default handler first when there is none.
    template <typename... Args>
    static DWORD Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
                     FormatFor<Args...> format, const Args&... arguments) noexcept
    {
        LogTo(RegisteredOrDefaultHandler(), level, file, function, line, format.text,
              internal::AsVariadic(arguments)...);
        return ERROR_SUCCESS;
    }

    // Only the default handler gives way to another: any other one stays, and the result is ERROR_INVALID_STATE.
    static DWORD RegisterHandler(ILoggingHandler* handler) noexcept;

    // ERROR_INVALID_STATE when `handler` is not the registered one.
    static DWORD UnregisterHandler(ILoggingHandler* handler) noexcept;

private:
    static ILoggingHandler& RegisteredOrDefaultHandler() noexcept;
    static void LogTo(ILoggingHandler& handler, BaseLogLevel level, const wchar_t* file, const wchar_t* function,
                      int line, const wchar_t* format, ...) noexcept;

    // Tells `handler` why a request fails with `error`, whose text is the format's first argument.
    template <typename... Args>
    static DWORD Refuse(ILoggingHandler& handler, DWORD error, const wchar_t* function, int line,
                        FormatFor<const wchar_t*, Args...> format, const Args&... arguments) noexcept;
};

} // namespace Faltrix
