// Turns what a trace session asks for into a logger's settings. The ETW logger owns its listener, and calls it from
// InitializeEx and from the threads of the event-tracing system.
#pragma once

#include "foundation/logging/LoggingIf.h"

#include <string>

namespace ETWLogging {

class LoggingConfigListenerIf {
public:
    virtual void OnConfigurationChanged(bool enabled, unsigned level, unsigned flags) = 0;
    virtual ~LoggingConfigListenerIf() = default;
    // Tells whether it attached: a listener serves one logger for life.
    virtual bool AttachLogger(CLoggingIf* logger) = 0;
    virtual void GetProviderKey(HKEY& root, std::wstring& path) const = 0;
    virtual void ReadSettings(HKEY root, const std::wstring& path) = 0;
};

} // namespace ETWLogging
