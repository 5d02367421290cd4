#include "framework/settings/SettingsManagerClientImpl.h"

#include "foundation/logging/Log.h"
#include "foundation/win/OrDefault.h"
#include "framework/bus/MessageBusClient.h"
#include "framework/json/JSONFormatter.h"
#include "framework/settings/SettingsMessages.h"
#include "framework/settings/SettingsReplies.h"

#include <optional>
#include <stdexcept>

namespace Quenra {
namespace {

using namespace SettingsMessages;
using namespace SettingsReplies;
using Timeout = SettingsManager::Timeout;

constexpr wchar_t kLogSource[] = L"SettingsManagerClient";

using RequestFailedText = Faltrix::FormatFor<const wchar_t*, MODULE_STATUS>;
using PlainText = Faltrix::FormatFor<>;
using NameText = Faltrix::FormatFor<std::wstring>;

// What sets one kind of request apart, on the bus and in the log. Each text stands whole, as it reaches the log.
struct Operation {
    const wchar_t* messageName;
    const wchar_t* function;
    RequestFailedText requestFailed;
    // The settings manager refused the one property asked for.
    std::optional<PlainText> refused = std::nullopt;
    // It refused one entry of a list.
    std::optional<NameText> entryRefused = std::nullopt;
    // A list entry that was not asked for.
    std::optional<NameText> stranger = std::nullopt;
    // The names are prefixes, so a list entry may have any name.
    bool byPrefix = false;
};

constexpr Operation kSetOne{.messageName = kSetProperty,
                            .function = L"Quenra::SettingsManagerClient::Impl::setProperty",
                            .requestFailed = L"Failed to make set property request. Error code: %ls(%lu)",
                            .refused = PlainText(L"Settings Manager failed to set property value.")};
constexpr Operation kSetList{.messageName = kSetProperties,
                             .function = L"Quenra::SettingsManagerClient::Impl::setProperties",
                             .requestFailed = L"Failed to make set properties request. Error code: %ls(%lu)",
                             .entryRefused =
                                 NameText(L"Settings Manager failed to set property value. Property Name: %ls"),
                             .stranger = NameText(L"Received unexpected setting property response. Name: %ls.")};
constexpr Operation kGetOne{.messageName = kGetProperty,
                            .function = L"Quenra::SettingsManagerClient::getProperty",
                            .requestFailed = L"Failed to make get property request. Error code: %ls(%lu)"};
constexpr Operation kGetList{.messageName = kGetProperties,
                             .function = L"Quenra::SettingsManagerClient::getProperties",
                             .requestFailed = L"Failed to make get properties request. Error code: %ls(%lu)",
                             .stranger = NameText(L"Received an unexpected setting property. Name: %ls.")};
constexpr Operation kGetByPrefix{.messageName = kGetProperties,
                                 .function = L"Quenra::SettingsManagerClient::getPropertiesByPrefix",
                                 .requestFailed = L"Failed to make get properties request. Error code: %ls(%lu)",
                                 .byPrefix = true};
constexpr Operation kRemoveOne{.messageName = kRemoveProperty,
                               .function = L"Quenra::SettingsManagerClient::removeProperty",
                               .requestFailed = L"Failed to make remove property request. Error code: %ls(%lu)",
                               .refused = PlainText(L"Settings Manager failed to remove property.")};
constexpr Operation kRemoveList{.messageName = kRemoveProperties,
                                .function = L"Quenra::SettingsManagerClient::removeProperties",
                                .requestFailed = L"Failed to make remove properties request. Error code: %ls(%lu)",
                                .entryRefused =
                                    NameText(L"Settings Manager failed to remove property. Property Name: %ls"),
                                .stranger = NameText(L"Received unexpected setting property. Name: %ls.")};
constexpr Operation kRemoveByPrefix{
    .messageName = kRemoveProperties,
    .function = L"Quenra::SettingsManagerClient::removePropertiesByPrefix",
    .requestFailed = L"Failed to make remove properties by prefix request. Error code: %ls(%lu)",
    .entryRefused = NameText(L"Settings Manager failed to remove property. Property Name: %ls"),
    .byPrefix = true};

JSONFormatter objectWithName(const std::wstring& name)
{
    JSONFormatter object;
    object.setString(kName, name);
    return object;
}

JSONFormatter objectWithValue(const std::wstring& name, const std::wstring& value, bool isVolatile)
{
    JSONFormatter object = objectWithName(name);
    object.setString(kValue, value);
    object.setBool(kVolatile, isVolatile);
    return object;
}

JSONFormatter emptyList()
{
    JSONFormatter request;
    request.setObjectArray(kProperties, {});
    return request;
}

JSONFormatter listOfNames(const Operation& operation, const std::vector<std::wstring>& names)
{
    JSONFormatter request = emptyList();
    for (const std::wstring& name : names) {
        JSONFormatter element = objectWithName(name);
        if (operation.byPrefix)
            element.setBool(kIsPrefix, true);
        request.appendObject(kProperties, element);
    }
    return request;
}

PropertyResults allFailed(const std::vector<std::wstring>& names)
{
    PropertyResults results;
    for (const std::wstring& name : names)
        results[name] = false;
    return results;
}

// Empty when the bus does not take the request.
std::shared_ptr<Reply> sendAndWait(MessageBus& bus, const Operation& operation, const JSONFormatter& request,
                                   Timeout timeout)
{
    std::shared_ptr<Reply> reply;
    const std::shared_ptr<Message> message = createMessage(operation.messageName, kSender, request.toString());
    if (const MODULE_STATUS status = bus.request(message, reply, timeout)) {
        LOG(LOG_WARNING, operation.function, operation.requestFailed, moduleStatusToString(status), status);
        return nullptr;
    }
    reply->wait();
    return reply;
}

// False for an entry that has no name, or a name that was not asked for.
bool readEntryName(const Operation& operation, const JSONFormatter& entry, const PropertyResults& asked,
                   std::wstring& name)
{
    if (!entry.getString(kName, name)) {
        LOG(LOG_WARNING, operation.function, L"Failed to read settings property response name.");
        return false;
    }
    if (operation.byPrefix || asked.contains(name))
        return true;
    LOG(LOG_WARNING, operation.function, *operation.stranger, name);
    return false;
}

void recordStatuses(const Operation& operation, const std::vector<JSONFormatter>& entries, PropertyResults& results)
{
    for (const JSONFormatter& entry : entries) {
        std::wstring name;
        if (!readEntryName(operation, entry, results, name))
            continue;
        bool succeeded = false;
        if (!entry.getBool(kStatus, succeeded))
            LOG(LOG_WARNING, operation.function, L"Failed to read settings manager response status. Property Name: %ls",
                name);
        else if (!succeeded)
            LOG(LOG_WARNING, operation.function, *operation.entryRefused, name);
        else
            results[name] = true;
    }
}

bool requestOne(MessageBus& bus, const Operation& operation, const std::wstring& name, const JSONFormatter& request,
                JSONFormatter& response, Timeout timeout)
{
    const std::shared_ptr<Reply> reply = sendAndWait(bus, operation, request, timeout);
    return reply && getSettingPropertyResponse(*reply, response) && verifyPropertyName(name, response);
}

bool requestList(MessageBus& bus, const Operation& operation, const JSONFormatter& request, JSONFormatter& response,
                 Timeout timeout)
{
    const std::shared_ptr<Reply> reply = sendAndWait(bus, operation, request, timeout);
    return reply && getSettingPropertyResponseList(*reply, response);
}

bool sendSetPropertiesRequest(MessageBus& bus, const JSONFormatter& request, JSONFormatter& response, Timeout timeout)
{
    Operation operation = kSetList;
    operation.function = L"Quenra::SettingsManagerClient::Impl::sendSetPropertiesRequest";
    return requestList(bus, operation, request, response, timeout);
}

bool changeOne(MessageBus& bus, const Operation& operation, const std::wstring& name, const JSONFormatter& request,
               Timeout timeout)
{
    JSONFormatter response;
    bool succeeded = false;
    if (!requestOne(bus, operation, name, request, response, timeout) ||
        !readStatus(operation.function, response, succeeded))
        return false;
    if (!succeeded)
        LOG(LOG_WARNING, operation.function, *operation.refused);
    return succeeded;
}

bool getList(MessageBus& bus, const Operation& operation, const std::vector<std::wstring>& names,
             std::vector<JSONFormatter>& entries, Timeout timeout)
{
    JSONFormatter response;
    return requestList(bus, operation, listOfNames(operation, names), response, timeout) &&
           readResponseEntries(response, entries);
}

PropertyResults removeList(MessageBus& bus, const Operation& operation, const std::vector<std::wstring>& names,
                           Timeout timeout)
{
    PropertyResults results = allFailed(names);
    const std::shared_ptr<Reply> reply = sendAndWait(bus, operation, listOfNames(operation, names), timeout);
    if (!reply)
        return results;

    JSONFormatter response;
    std::vector<JSONFormatter> entries;
    // The code in this text is that of the request, which the bus took.
    if (!getSettingPropertyResponseList(*reply, response))
        LOG(LOG_WARNING, operation.function, L"Failed to parse remove properties response. Error code: %ls(%lu)",
            moduleStatusToString(MODULE_STATUS_SUCCESS), MODULE_STATUS_SUCCESS);
    else if (!readResponseEntries(response, entries))
        LOG(LOG_ERROR, operation.function, L"Failed to parse statuses from remove properties response.");
    else
        recordStatuses(operation, entries, results);
    return results;
}

} // namespace

SettingsManagerClient::Impl::Impl(std::shared_ptr<MessageBus> bus)
    : bus_(Faltrix::OrDefault<MessageBus, MessageBusClient>(std::move(bus)))
{}

bool SettingsManagerClient::Impl::setProperty(const std::wstring& name, const std::wstring& value, bool isVolatile,
                                              Timeout timeout) const
{
    return changeOne(*bus_, kSetOne, name, objectWithValue(name, value, isVolatile), timeout);
}

PropertyResults SettingsManagerClient::Impl::setProperties(const PropertyMap& properties, bool isVolatile,
                                                           Timeout timeout) const
{
    PropertyResults results;
    JSONFormatter request = emptyList();
    for (const auto& [name, value] : properties) {
        results[name] = false;
        request.appendObject(kProperties, objectWithValue(name, value, isVolatile));
    }

    JSONFormatter response;
    std::vector<JSONFormatter> entries;
    if (!sendSetPropertiesRequest(*bus_, request, response, timeout))
        LOG(LOG_ERROR, kSetList.function, L"Failed to set properties. Unable to make request.");
    else if (!readResponseEntries(response, entries))
        LOG(LOG_ERROR, kSetList.function, L"Failed to set properties. Unable to parse responses.");
    else
        recordStatuses(kSetList, entries, results);
    return results;
}

bool SettingsManagerClient::Impl::getProperty(const std::wstring& name, std::wstring& value, Timeout timeout) const
{
    JSONFormatter response;
    return requestOne(*bus_, kGetOne, name, objectWithName(name), response, timeout) &&
           getPropertyValue(response, value);
}

PropertyResults SettingsManagerClient::Impl::getProperties(const Names& names, PropertyMap& values,
                                                           Timeout timeout) const
{
    PropertyResults results = allFailed(names);
    std::vector<JSONFormatter> entries;
    if (!getList(*bus_, kGetList, names, entries, timeout))
        return results;

    for (const JSONFormatter& entry : entries) {
        std::wstring name;
        std::wstring value;
        if (readEntryName(kGetList, entry, results, name) && getPropertyValue(entry, value)) {
            values[name] = std::move(value);
            results[name] = true;
        }
    }
    return results;
}

bool SettingsManagerClient::Impl::getPropertiesByPrefix(const Names& prefixes, PropertyMap& values,
                                                        Timeout timeout) const
{
    std::vector<JSONFormatter> entries;
    if (!getList(*bus_, kGetByPrefix, prefixes, entries, timeout))
        return false;

    for (const JSONFormatter& entry : entries) {
        std::wstring name;
        std::wstring value;
        if (!entry.getString(kName, name))
            LOG(LOG_WARNING, kGetByPrefix.function, L"Failed to read settings property response name. Skipping");
        else if (getPropertyValue(entry, value))
            values[name] = std::move(value);
    }
    return true;
}

bool SettingsManagerClient::Impl::removeProperty(const std::wstring& name, Timeout timeout) const
{
    return changeOne(*bus_, kRemoveOne, name, objectWithName(name), timeout);
}

PropertyResults SettingsManagerClient::Impl::removeProperties(const Names& names, Timeout timeout) const
{
    return removeList(*bus_, kRemoveList, names, timeout);
}

PropertyResults SettingsManagerClient::Impl::removePropertiesByPrefix(const Names& prefixes, Timeout timeout) const
{
    return removeList(*bus_, kRemoveByPrefix, prefixes, timeout);
}

bool SettingsManagerClient::Impl::tryConvert(const std::function<void()>& conversion)
{
    constexpr const wchar_t* kFunction = L"Quenra::SettingsManagerClient::Impl::tryConvert";
    try {
        conversion();
        return true;
    } catch (const std::invalid_argument&) {
        LOG(LOG_WARNING, kFunction, L"Conversion failed due to invalid arguments.");
    } catch (const std::out_of_range&) {
        LOG(LOG_WARNING, kFunction, L"Conversion failed, out of range for destination type.");
    } catch (...) {
    }
    return false;
}

} // namespace Quenra
