// Chooses between the file logger and the ETW logger, and builds the one chosen. It has no state and serves any thread.
#pragma once

#include "foundation/logging/LogBuilderIf.h"

namespace ETWLogging {

class CDefaultLogBuilder final : public CLogBuilderIf_ex {
public:
    static CDefaultLogBuilder& Instance() noexcept;

    bool Build(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host, int mechanism, CLoggingIf** logger,
               Faltrix::CRegKey* config) override;
    bool BuildEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                 int mechanism, CLoggingIf** logger, Faltrix::CRegKey* config) override;
};

} // namespace ETWLogging
