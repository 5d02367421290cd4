// The ETW logger's usual listener. It applies a session's level and then the registry's overrides: those of the
// provider, of the logger's group and of its module, each over the one before.
#pragma once

#include "foundation/logging/etw/ETWAppProperties.h"
#include "foundation/logging/etw/LoggingConfigListenerIf.h"

namespace ETWLogging {

class CETWConfigurationListener : public LoggingConfigListenerIf {
public:
    // The logger may be null; it must outlive the listener.
    CETWConfigurationListener(const internal::ETWAppProperties& properties, CLoggingIf* logger)
        : properties_(properties), logger_(logger)
    {}

    void OnConfigurationChanged(bool enabled, unsigned level, unsigned flags) override;
    bool AttachLogger(CLoggingIf* logger) override;
    void GetProviderKey(HKEY& root, std::wstring& path) const override;
    void ReadSettings(HKEY root, const std::wstring& path) override;

private:
    internal::ETWAppProperties properties_;
    CLoggingIf* logger_;
};

} // namespace ETWLogging
