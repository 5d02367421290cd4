#include "standins/settings/SettingsManager.h"

#include "framework/json/JSONFormatter.h"
#include "framework/settings/SettingsMessages.h"
#include "standins/common/Faults.h"

#include <mutex>

namespace Standin {
namespace {

using namespace Quenra::SettingsMessages;
using Quenra::JSONFormatter;

std::wstring NameIn(const JSONFormatter& element)
{
    std::wstring name;
    element.getString(kName, name);
    return name;
}

JSONFormatter Named(const std::wstring& name)
{
    JSONFormatter object;
    object.setString(kName, name);
    return object;
}

JSONFormatter Entry(const std::wstring& name, bool status)
{
    JSONFormatter entry = Named(name);
    entry.setBool(kStatus, status);
    return entry;
}

} // namespace

SettingsManager::SettingsManager()
{
    serve(kGetProperty, kGetProperties, &SettingsManager::answerGet);
    serve(kSetProperty, kSetProperties, &SettingsManager::answerSet);
    serve(kRemoveProperty, kRemoveProperties, &SettingsManager::answerRemove);
}

std::optional<SettingsManager::Property> SettingsManager::get(const std::wstring& name) const
{
    const std::scoped_lock lock(lock_);
    const auto found = properties_.find(name);
    return found == properties_.end() ? std::nullopt : std::optional(found->second);
}

void SettingsManager::set(const std::wstring& name, const Property& property)
{
    const std::scoped_lock lock(lock_);
    properties_[name] = property;

    JSONFormatter notification = Named(name);
    bus_.publish(kPropertySet, notification.toString());
    notification.setString(kValue, property.value);
    bus_.publish(kNotifySetPrefix + name, notification.toString());
}

bool SettingsManager::remove(const std::wstring& name)
{
    const std::scoped_lock lock(lock_);
    if (properties_.erase(name) == 0)
        return false;

    const std::wstring notification = Named(name).toString();
    bus_.publish(kPropertyRemoved, notification);
    bus_.publish(kNotifyDeletePrefix + name, notification);
    return true;
}

void SettingsManager::serve(const wchar_t* singleRequest, const wchar_t* listRequest, Step step)
{
    bus_.answer(singleRequest, [this, step](const BusMessage& request) -> std::optional<std::wstring> {
        JSONFormatter element;
        Entries entries;
        if (element.parse(request.payload))
            (this->*step)(element, entries);
        return entries.empty() ? std::nullopt : std::optional(entries.front().toString());
    });

    bus_.answer(listRequest, [this, step](const BusMessage& request) -> std::optional<std::wstring> {
        JSONFormatter list;
        std::vector<JSONFormatter> elements;
        if (!list.parse(request.payload) || !list.getObjectArray(kProperties, elements))
            return std::nullopt;

        Entries entries;
        for (const JSONFormatter& element : elements)
            (this->*step)(element, entries);
        JSONFormatter response;
        response.setObjectArray(kResponses, entries);
        return response.toString();
    });
}

void SettingsManager::answerGet(const JSONFormatter& element, Entries& entries)
{
    for (const std::wstring& name : namesMeantBy(element)) {
        const std::optional<Property> property = ShouldFail("SettingsManager::get") ? std::nullopt : get(name);
        entries.push_back(Entry(name, property.has_value()));
        if (property)
            entries.back().setString(kValue, property->value);
    }
}

void SettingsManager::answerSet(const JSONFormatter& element, Entries& entries)
{
    const std::wstring name = NameIn(element);
    Property property;
    const bool accepted = !ShouldFail("SettingsManager::set") && element.getString(kValue, property.value) &&
                          element.getBool(kVolatile, property.isVolatile);
    if (accepted)
        set(name, property);
    entries.push_back(Entry(name, accepted));
}

// A prefix gets one entry, under its own name, however many properties it covers.
void SettingsManager::answerRemove(const JSONFormatter& element, Entries& entries)
{
    bool allRemoved = true;
    for (const std::wstring& name : namesMeantBy(element)) {
        if (ShouldFail("SettingsManager::remove") || !remove(name))
            allRemoved = false;
    }
    entries.push_back(Entry(NameIn(element), allRemoved));
}

std::vector<std::wstring> SettingsManager::namesMeantBy(const JSONFormatter& element) const
{
    const std::wstring given = NameIn(element);
    if (bool isPrefix = false; !element.getBool(kIsPrefix, isPrefix) || !isPrefix)
        return {given};

    std::vector<std::wstring> names;
    const std::scoped_lock lock(lock_);
    for (const auto& [name, property] : properties_) {
        if (name.starts_with(given))
            names.push_back(name);
    }
    return names;
}

} // namespace Standin
