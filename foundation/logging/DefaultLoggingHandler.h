// Writes the base library's lines to the debugger for as long as no other handler is registered. It has no state, so it
// works on any thread from load to unload.
#pragma once

#include "foundation/logging/LoggingHandler.h"

namespace Faltrix {

class CDefaultLoggingHandler final : public ILoggingHandler {
public:
    static CDefaultLoggingHandler& Instance() noexcept;

    DWORD Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
              const wchar_t* text) noexcept override;
};

} // namespace Faltrix
