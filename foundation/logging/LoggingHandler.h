// Where the base library's log lines go. A handler may be called from any thread, and outlives its registration.
#pragma once

#include <windows.h>

namespace Faltrix {

// Not the levels of the process logger. Other values are allowed and have no name.
enum class BaseLogLevel { Detail = 0, Information = 1, Error = 2 };

class ILoggingHandler {
public:
    virtual DWORD Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
                      const wchar_t* text) noexcept = 0;

protected:
    ~ILoggingHandler() = default;
};

} // namespace Faltrix
