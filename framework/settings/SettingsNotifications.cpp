// The subscriptions of SettingsManagerClient, and the handlers behind them.
#include "foundation/logging/Log.h"
#include "framework/bus/MessageBusClient.h"
#include "framework/json/JSONFormatter.h"
#include "framework/settings/SettingsManagerClientImpl.h"
#include "framework/settings/SettingsMessages.h"

namespace Quenra {
namespace {

using namespace SettingsMessages;

constexpr wchar_t kLogSource[] = L"SettingsManagerClient";

// The pattern is also the subscription's alias.
std::wstring notificationPattern(const wchar_t* prefix, const std::wstring& name)
{
    constexpr std::wstring_view kSpecial = L"^$\\.*+?()[]{}|";
    std::wstring pattern = std::wstring(L"^") + prefix;
    for (const wchar_t unit : name) {
        if (kSpecial.find(unit) != kSpecial.npos)
            pattern += L'\\';
        pattern += unit;
    }
    return pattern + L".*";
}

bool subscribeProperty(MessageBus& bus, const wchar_t* prefix, const std::wstring& name, MessageCallback handler)
{
    return name.empty() ||
           bus.subscribeFilter(notificationPattern(prefix, name), std::move(handler)) == MODULE_STATUS_SUCCESS;
}

bool unsubscribeProperty(MessageBus& bus, const wchar_t* prefix, const std::wstring& name)
{
    return name.empty() || bus.unsubscribe(notificationPattern(prefix, name)) == MODULE_STATUS_SUCCESS;
}

bool anyName(const std::wstring&)
{
    return true;
}

auto onlyName(const std::wstring& name)
{
    return [name](const std::wstring& notified) { return notified == name; };
}

bool readNotification(const wchar_t* function, const Message& message, JSONFormatter& payload, std::wstring& name)
{
    if (!payload.parse(message.getPayload())) {
        LOG(LOG_WARNING, function, L"Failed to parse setting property data.");
        return false;
    }
    if (!payload.getString(kName, name)) {
        LOG(LOG_WARNING, function, L"Failed to read setting property name.");
        return false;
    }
    return true;
}

MODULE_STATUS reportName(const wchar_t* function, const Message& message, const PropertyCallback& callback,
                         const std::function<bool(const std::wstring&)>& filter)
{
    if (!callback)
        return MODULE_STATUS_SUCCESS;
    JSONFormatter payload;
    std::wstring name;
    if (!readNotification(function, message, payload, name))
        return MODULE_STATUS_DATA_ERROR;
    if (filter(name))
        callback(name);
    return MODULE_STATUS_SUCCESS;
}

} // namespace

bool SettingsManagerClient::subscribePropertySet(PropertyCallback callback, const std::wstring& name)
{
    return subscribeBroadcast(kPropertySet, std::move(callback), onlyName(name));
}

bool SettingsManagerClient::subscribePropertySet(PropertyCallback callback)
{
    return subscribeBroadcast(kPropertySet, std::move(callback), anyName);
}

bool SettingsManagerClient::subscribePropertyNotifySet(PropertyValueCallback callback, const std::wstring& name)
{
    auto handler = [callback = std::move(callback)](const auto& message) {
        return onPropertyNotifySet(message, callback);
    };
    return subscribeProperty(impl_->bus(), kNotifySetPrefix, name, std::move(handler));
}

bool SettingsManagerClient::unsubscribePropertyNotifySet(const std::wstring& name)
{
    return unsubscribeProperty(impl_->bus(), kNotifySetPrefix, name);
}

bool SettingsManagerClient::subscribePropertyNotifyDelete(PropertyCallback callback, const std::wstring& name)
{
    auto handler = [callback = std::move(callback)](const auto& message) {
        return onPropertyNotifyDelete(message, callback);
    };
    return subscribeProperty(impl_->bus(), kNotifyDeletePrefix, name, std::move(handler));
}

bool SettingsManagerClient::unsubscribePropertyNotifyDelete(const std::wstring& name)
{
    return unsubscribeProperty(impl_->bus(), kNotifyDeletePrefix, name);
}

bool SettingsManagerClient::subscribePropertyRemoved(PropertyCallback callback, const std::wstring& name)
{
    return subscribeBroadcast(kPropertyRemoved, std::move(callback), onlyName(name));
}

bool SettingsManagerClient::subscribePropertyRemoved(PropertyCallback callback)
{
    return subscribeBroadcast(kPropertyRemoved, std::move(callback), anyName);
}

void SettingsManagerClient::endCallbacks() noexcept
{
    if (auto* const client = dynamic_cast<MessageBusClient*>(&impl_->bus()))
        client->endCallbacks();
}

bool SettingsManagerClient::subscribeBroadcast(const wchar_t* messageName, PropertyCallback callback,
                                               PropertyFilter filter)
{
    auto handler = [callback = std::move(callback), filter = std::move(filter)](const auto& message) {
        return onPropertyNotify(message, callback, filter);
    };
    return impl_->bus().subscribe(messageName, std::move(handler)) == MODULE_STATUS_SUCCESS;
}

MODULE_STATUS SettingsManagerClient::onPropertyNotify(const std::shared_ptr<Message>& message,
                                                      const PropertyCallback& callback, const PropertyFilter& filter)
{
    return reportName(L"Quenra::SettingsManagerClient::onPropertyNotify", *message, callback, filter);
}

MODULE_STATUS SettingsManagerClient::onPropertyNotifyDelete(const std::shared_ptr<Message>& message,
                                                            const PropertyCallback& callback)
{
    return reportName(L"Quenra::SettingsManagerClient::onPropertyNotifyDelete", *message, callback, anyName);
}

MODULE_STATUS SettingsManagerClient::onPropertyNotifySet(const std::shared_ptr<Message>& message,
                                                         const PropertyValueCallback& callback)
{
    constexpr const wchar_t* kFunction = L"Quenra::SettingsManagerClient::onPropertyNotifySet";
    if (!callback)
        return MODULE_STATUS_SUCCESS;
    JSONFormatter payload;
    std::wstring name;
    if (!readNotification(kFunction, *message, payload, name))
        return MODULE_STATUS_DATA_ERROR;

    std::wstring value;
    if (!payload.getString(kValue, value)) {
        LOG(LOG_WARNING, kFunction, L"Failed to read setting value.");
        return MODULE_STATUS_DATA_ERROR;
    }
    callback(name, value);
    return MODULE_STATUS_SUCCESS;
}

} // namespace Quenra
