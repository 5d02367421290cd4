// Forwards the base library's lines to the process logger, which registers it. It has no state and serves any thread.
#pragma once

#include "foundation/logging/LoggingHandler.h"

namespace ETWLogging {

class CFaltrixLogHandler final : public Faltrix::ILoggingHandler {
public:
    static CFaltrixLogHandler& Instance() noexcept;

    DWORD Log(Faltrix::BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
              const wchar_t* text) noexcept override;
};

} // namespace ETWLogging
