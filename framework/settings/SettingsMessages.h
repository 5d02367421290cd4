// The bus messages of the host's settings manager. Every payload is one JSON object, and values are always strings.
#pragma once

namespace Quenra::SettingsMessages {

inline constexpr wchar_t kSender[] = L"SettingsManagerClient";

// {name} is answered by {name, status}, with a value for a read. A write also sends {value, volatile}.
inline constexpr wchar_t kGetProperty[] = L"SETTINGS_MANAGER_GET_PROPERTY";
inline constexpr wchar_t kSetProperty[] = L"SETTINGS_MANAGER_SET_PROPERTY";
inline constexpr wchar_t kRemoveProperty[] = L"SETTINGS_MANAGER_REMOVE_PROPERTY";

// The same objects in lists: {properties: [...]} is answered by {responses: [...]}. In a read or a removal,
// {name, isPrefix: true} stands for every property whose name begins that way.
inline constexpr wchar_t kGetProperties[] = L"SettingsManager.GetProperties.Request";
inline constexpr wchar_t kSetProperties[] = L"SettingsManager.SetProperties.Request";
inline constexpr wchar_t kRemoveProperties[] = L"SettingsManager.RemoveProperties.Request";

// Published with {name}, for any property.
inline constexpr wchar_t kPropertySet[] = L"SETTINGS_MANAGER_PROPERTY_SET";
inline constexpr wchar_t kPropertyRemoved[] = L"SETTINGS_MANAGER_PROPERTY_REMOVED";

// Followed by the property's name. Published with {name, value} and with {name}.
inline constexpr wchar_t kNotifySetPrefix[] = L"SettingsManager.Notify.Set.";
inline constexpr wchar_t kNotifyDeletePrefix[] = L"SettingsManager.Notify.Delete.";

inline constexpr wchar_t kName[] = L"name";
inline constexpr wchar_t kValue[] = L"value";
inline constexpr wchar_t kVolatile[] = L"volatile";
inline constexpr wchar_t kIsPrefix[] = L"isPrefix";
inline constexpr wchar_t kStatus[] = L"status";
inline constexpr wchar_t kProperties[] = L"properties";
inline constexpr wchar_t kResponses[] = L"responses";

} // namespace Quenra::SettingsMessages
