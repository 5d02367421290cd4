// The interface of a logger factory.
#pragma once

#include "foundation/logging/LoggingIf.h"

namespace Faltrix {
class CRegKey;
}

namespace ETWLogging {

// The mechanism that selects the file logger.
inline constexpr int kFileLoggingMechanism = 1;

// `*logger` must be null and receives an initialised logger, which the caller owns. Unless `mechanism` asks for the
// file logger, the choice is read from the open key `config`, or from the machine's setting when that is null.
class CLogBuilderIf {
public:
    virtual bool Build(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host, int mechanism,
                       CLoggingIf** logger, Faltrix::CRegKey* config) = 0;

protected:
    ~CLogBuilderIf() = default;
};

class CLogBuilderIf_ex : public CLogBuilderIf {
public:
    virtual bool BuildEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                         int mechanism, CLoggingIf** logger, Faltrix::CRegKey* config) = 0;

protected:
    ~CLogBuilderIf_ex() = default;
};

} // namespace ETWLogging
