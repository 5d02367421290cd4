// The checks of what the settings manager answers. They keep no state, so any thread may call them, and they log why a
// reply is not usable.
#pragma once

#include "framework/json/JSONFormatter.h"
#include "framework/message/Reply.h"

namespace Quenra::SettingsReplies {

// The JSON object of a reply that has been waited for: to a request about one property, or about a list.
bool getSettingPropertyResponse(const Reply& reply, JSONFormatter& response);
bool getSettingPropertyResponseList(const Reply& reply, JSONFormatter& response);

bool verifyPropertyName(const std::wstring& expected, const JSONFormatter& response);

// A missing status is logged under the name `function`.
bool readStatus(const wchar_t* function, const JSONFormatter& response, bool& succeeded);

// False, with nothing logged, when the settings manager reports a failure.
bool getPropertyValue(const JSONFormatter& response, std::wstring& value);

// A reply without a list has no entries. A failure leaves `entries` alone, and the logging to the caller.
bool readResponseEntries(const JSONFormatter& response, std::vector<JSONFormatter>& entries);

} // namespace Quenra::SettingsReplies
