// The named properties that the host's settings manager keeps. A module's container owns the implementation. Any thread
// may call it; an operation that takes a time-out blocks until the settings manager answers or the bus gives up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Quenra {

using PropertyMap = std::unordered_map<std::wstring, std::wstring>;
// Whether the operation succeeded, for each name or prefix.
using PropertyResults = std::unordered_map<std::wstring, bool>;
using PropertyCallback = std::function<void(const std::wstring& name)>;
using PropertyValueCallback = std::function<void(const std::wstring& name, const std::wstring& value)>;

class SettingsManager {
public:
    using Timeout = std::chrono::milliseconds;

    virtual ~SettingsManager() = default;

    // Values travel as text. A double keeps 16 significant digits; a bool is 1 or 0.
    virtual bool setProperty(const std::wstring& name, double value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, unsigned int value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, uint64_t value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, unsigned long value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, int64_t value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, int value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, bool value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout) = 0;
    virtual bool setProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) = 0;
    virtual PropertyResults setProperties(const PropertyMap& properties, const Timeout& timeout) = 0;

    // As above, but for a double, which keeps six decimals.
    virtual bool setVolatileProperty(const std::wstring& name, double value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, unsigned int value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, uint64_t value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, unsigned long value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, int64_t value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, int value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, bool value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout) = 0;
    virtual bool setVolatileProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) = 0;
    virtual PropertyResults setVolatileProperties(const PropertyMap& properties, const Timeout& timeout) = 0;

    // `value` is written only on success, and `values` gains only what was read. A number may be followed by any text.
    virtual bool getProperty(const std::wstring& name, double& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, unsigned int& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, uint64_t& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, unsigned long& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, int64_t& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, int& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, bool& value, const Timeout& timeout) = 0;
    virtual bool getProperty(const std::wstring& name, std::wstring& value, const Timeout& timeout) = 0;
    virtual PropertyResults getProperties(const std::vector<std::wstring>& names, PropertyMap& values,
                                          const Timeout& timeout) = 0;
    virtual bool getPropertiesByPrefix(const std::vector<std::wstring>& prefixes, PropertyMap& values,
                                       const Timeout& timeout) = 0;
    virtual bool getPropertiesByPrefix(const std::wstring& prefix, PropertyMap& values, const Timeout& timeout) = 0;

    virtual bool removeProperty(const std::wstring& name, const Timeout& timeout) = 0;
    virtual PropertyResults removeProperties(const std::vector<std::wstring>& names, const Timeout& timeout) = 0;
    virtual PropertyResults removePropertiesByPrefix(const std::vector<std::wstring>& prefixes,
                                                     const Timeout& timeout) = 0;
    virtual bool removePropertiesByPrefix(const std::wstring& prefix, const Timeout& timeout) = 0;

    // Callbacks run on the bus library's threads. The Notify forms also report every property whose name begins with
    // `name`, and do nothing for an empty one. The other subscriptions cannot be ended; they last as long as the bus.
    virtual bool subscribePropertySet(PropertyCallback callback, const std::wstring& name) = 0;
    virtual bool subscribePropertySet(PropertyCallback callback) = 0;
    virtual bool subscribePropertyNotifySet(PropertyValueCallback callback, const std::wstring& name) = 0;
    virtual bool unsubscribePropertyNotifySet(const std::wstring& name) = 0;
    virtual bool subscribePropertyNotifyDelete(PropertyCallback callback, const std::wstring& name) = 0;
    virtual bool unsubscribePropertyNotifyDelete(const std::wstring& name) = 0;
    virtual bool subscribePropertyRemoved(PropertyCallback callback, const std::wstring& name) = 0;
    virtual bool subscribePropertyRemoved(PropertyCallback callback) = 0;
};

} // namespace Quenra
