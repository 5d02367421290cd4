// SettingsManager over the message bus: one request for each read, write or removal. It keeps no value and takes no
// lock, so any number of threads may call it at once. The module's container owns it.
#pragma once

#include "framework/module/CallbackSource.h"
#include "framework/settings/SettingsManager.h"
#include "framework/status/ModuleStatus.h"

#include <memory>

namespace Quenra {

class Message;
class MessageBus;

class SettingsManagerClient : public SettingsManager, public CallbackSource {
public:
    // Given no bus, it loads the host's bus library and opens a connection of its own, or throws ModuleException.
    explicit SettingsManagerClient(std::shared_ptr<MessageBus> bus);
    ~SettingsManagerClient() override;

    // A client with a connection of its own. Empty, with the reason in the log, when none can be made.
    static std::unique_ptr<SettingsManager> getInstance();

    bool setProperty(const std::wstring& name, double value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, unsigned int value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, uint64_t value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, unsigned long value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, int64_t value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, int value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, bool value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout) override;
    bool setProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) override;
    PropertyResults setProperties(const PropertyMap& properties, const Timeout& timeout) override;

    bool setVolatileProperty(const std::wstring& name, double value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, unsigned int value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, uint64_t value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, unsigned long value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, int64_t value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, int value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, bool value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout) override;
    bool setVolatileProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout) override;
    PropertyResults setVolatileProperties(const PropertyMap& properties, const Timeout& timeout) override;

    bool getProperty(const std::wstring& name, double& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, unsigned int& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, uint64_t& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, unsigned long& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, int64_t& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, int& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, bool& value, const Timeout& timeout) override;
    bool getProperty(const std::wstring& name, std::wstring& value, const Timeout& timeout) override;
    PropertyResults getProperties(const std::vector<std::wstring>& names, PropertyMap& values,
                                  const Timeout& timeout) override;
    bool getPropertiesByPrefix(const std::vector<std::wstring>& prefixes, PropertyMap& values,
                               const Timeout& timeout) override;
    bool getPropertiesByPrefix(const std::wstring& prefix, PropertyMap& values, const Timeout& timeout) override;

    bool removeProperty(const std::wstring& name, const Timeout& timeout) override;
    PropertyResults removeProperties(const std::vector<std::wstring>& names, const Timeout& timeout) override;
    PropertyResults removePropertiesByPrefix(const std::vector<std::wstring>& prefixes,
                                             const Timeout& timeout) override;
    bool removePropertiesByPrefix(const std::wstring& prefix, const Timeout& timeout) override;

    bool subscribePropertySet(PropertyCallback callback, const std::wstring& name) override;
    bool subscribePropertySet(PropertyCallback callback) override;
    bool subscribePropertyNotifySet(PropertyValueCallback callback, const std::wstring& name) override;
    bool unsubscribePropertyNotifySet(const std::wstring& name) override;
    bool subscribePropertyNotifyDelete(PropertyCallback callback, const std::wstring& name) override;
    bool unsubscribePropertyNotifyDelete(const std::wstring& name) override;
    bool subscribePropertyRemoved(PropertyCallback callback, const std::wstring& name) override;
    bool subscribePropertyRemoved(PropertyCallback callback) override;

    // Ends every subscription of the client's bus and waits for the callbacks that are running. Its owner calls this
    // before it destroys what the callbacks use; afterwards the bus refuses new subscriptions, and requests still work.
    void endCallbacks() noexcept override;

private:
    class Impl;
    using PropertyFilter = std::function<bool(const std::wstring& name)>;

    template <typename T>
    bool getConverted(const std::wstring& name, T& value, const Timeout& timeout);

    bool subscribeBroadcast(const wchar_t* messageName, PropertyCallback callback, PropertyFilter filter);

    // Static, because the bus may be shared and then outlives the client.
    static MODULE_STATUS onPropertyNotify(const std::shared_ptr<Message>& message, const PropertyCallback& callback,
                                          const PropertyFilter& filter);
    static MODULE_STATUS onPropertyNotifySet(const std::shared_ptr<Message>& message,
                                             const PropertyValueCallback& callback);
    static MODULE_STATUS onPropertyNotifyDelete(const std::shared_ptr<Message>& message,
                                                const PropertyCallback& callback);

    std::unique_ptr<Impl> impl_;
};

} // namespace Quenra
