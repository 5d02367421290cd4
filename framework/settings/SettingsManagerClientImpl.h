// The requests behind SettingsManagerClient. Each client owns one. It never changes after it is made, so any thread may
// call it.
#pragma once

#include "framework/bus/MessageBus.h"
#include "framework/settings/SettingsManagerClient.h"

namespace Quenra {

class SettingsManagerClient::Impl {
public:
    using Names = std::vector<std::wstring>;

    explicit Impl(std::shared_ptr<MessageBus> bus);

    MessageBus& bus() const { return *bus_; }

    bool setProperty(const std::wstring& name, const std::wstring& value, bool isVolatile, Timeout timeout) const;
    PropertyResults setProperties(const PropertyMap& properties, bool isVolatile, Timeout timeout) const;
    bool getProperty(const std::wstring& name, std::wstring& value, Timeout timeout) const;
    PropertyResults getProperties(const Names& names, PropertyMap& values, Timeout timeout) const;
    bool getPropertiesByPrefix(const Names& prefixes, PropertyMap& values, Timeout timeout) const;
    bool removeProperty(const std::wstring& name, Timeout timeout) const;
    PropertyResults removeProperties(const Names& names, Timeout timeout) const;
    PropertyResults removePropertiesByPrefix(const Names& prefixes, Timeout timeout) const;

    // Runs a standard text-to-number conversion, and tells whether it got through.
    static bool tryConvert(const std::function<void()>& conversion);

private:
    std::shared_ptr<MessageBus> bus_;
};

} // namespace Quenra
