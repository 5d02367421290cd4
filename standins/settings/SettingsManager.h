// The stand-in for the host's settings manager. While it lives it answers the six settings requests on the stand-in
// bus, keeps the properties in memory and publishes the notifications of every change. Any thread may use it.
//
// Standin::Faults makes it answer with a false status, for one property at a time, under the names
// "SettingsManager::get", "SettingsManager::set" and "SettingsManager::remove".
#pragma once

#include "foundation/win/Locks.h"
#include "standins/host/BusConnection.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Quenra {
class JSONFormatter;
}

namespace Standin {

class SettingsManager {
public:
    struct Property {
        std::wstring value;
        bool isVolatile = false;

        bool operator==(const Property&) const = default;
    };

    SettingsManager();

    std::optional<Property> get(const std::wstring& name) const;
    // Both notify the subscribers, as a request would. Removing what is not there gives false.
    void set(const std::wstring& name, const Property& property);
    bool remove(const std::wstring& name);

private:
    using Entries = std::vector<Quenra::JSONFormatter>;
    // Carries out a single request or one element of a list, and adds what there is to say about it.
    using Step = void (SettingsManager::*)(const Quenra::JSONFormatter& element, Entries& entries);

    void serve(const wchar_t* singleRequest, const wchar_t* listRequest, Step step);
    void answerGet(const Quenra::JSONFormatter& element, Entries& entries);
    void answerSet(const Quenra::JSONFormatter& element, Entries& entries);
    void answerRemove(const Quenra::JSONFormatter& element, Entries& entries);
    std::vector<std::wstring> namesMeantBy(const Quenra::JSONFormatter& element) const;

    mutable Faltrix::SlimLock lock_;
    std::map<std::wstring, Property> properties_;
    BusConnection bus_;
};

} // namespace Standin
