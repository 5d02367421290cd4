#include "framework/settings/SettingsReplies.h"

#include "foundation/logging/Log.h"
#include "framework/settings/SettingsMessages.h"

namespace Quenra::SettingsReplies {
namespace {

using namespace SettingsMessages;

constexpr wchar_t kLogSource[] = L"SettingsManagerClient";

// Why a reply to one kind of request is not there, each text whole as it reaches the log.
struct ReplyTexts {
    const wchar_t* function;
    Faltrix::FormatFor<> timedOut;
    Faltrix::FormatFor<> dataError;
    Faltrix::FormatFor<> unknownError;
};

constexpr ReplyTexts kSingleReply{
    .function = L"Quenra::SettingsManagerClient::Impl::getSettingPropertyResponse",
    .timedOut = L"Property request timed out. Returning.",
    .dataError = L"Property request failed with DATA_ERROR. Returning.",
    .unknownError = L"Property request failed on wait() with unknown error.",
};
constexpr ReplyTexts kListReply{
    .function = L"Quenra::SettingsManagerClient::Impl::getSettingPropertyResponseList",
    .timedOut = L"Property list request timed out. Returning.",
    .dataError = L"Property list request failed with DATA_ERROR. Returning.",
    .unknownError = L"Property list request failed on wait() with unknown error.",
};

bool readReply(const ReplyTexts& texts, const Reply& reply, JSONFormatter& response)
{
    switch (reply.getStatus()) {
    case REPLY_STATUS_SUCCESS:
        if (response.parse(reply.getReply()->getPayload()))
            return true;
        LOG(LOG_WARNING, texts.function, L"Failed to parse settings manager response message. Returning.");
        break;
    case REPLY_STATUS_TIMEOUT:
        LOG(LOG_WARNING, texts.function, texts.timedOut);
        break;
    case REPLY_STATUS_DATA_ERROR:
        LOG(LOG_WARNING, texts.function, texts.dataError);
        break;
    default:
        LOG(LOG_WARNING, texts.function, texts.unknownError);
    }
    return false;
}

} // namespace

bool getSettingPropertyResponse(const Reply& reply, JSONFormatter& response)
{
    return readReply(kSingleReply, reply, response);
}

bool getSettingPropertyResponseList(const Reply& reply, JSONFormatter& response)
{
    return readReply(kListReply, reply, response);
}

bool verifyPropertyName(const std::wstring& expected, const JSONFormatter& response)
{
    constexpr const wchar_t* kFunction = L"Quenra::SettingsManagerClient::Impl::verifyPropertyName";
    std::wstring name;
    if (!response.getString(kName, name)) {
        LOG(LOG_WARNING, kFunction, L"Failed to read settings manager response property name.");
        return false;
    }
    if (name != expected)
        LOG(LOG_WARNING, kFunction, L"Response property name (%ls) does not match expected property name (%ls).", name,
            expected);
    return name == expected;
}

bool readStatus(const wchar_t* function, const JSONFormatter& response, bool& succeeded)
{
    if (response.getBool(kStatus, succeeded))
        return true;
    LOG(LOG_WARNING, function, L"Failed to read settings manager response status.");
    return false;
}

bool getPropertyValue(const JSONFormatter& response, std::wstring& value)
{
    constexpr const wchar_t* kFunction = L"Quenra::SettingsManagerClient::Impl::getPropertyValue";
    bool succeeded = false;
    if (!readStatus(kFunction, response, succeeded) || !succeeded)
        return false;
    if (response.getString(kValue, value))
        return true;
    LOG(LOG_WARNING, kFunction, L"Failed to read settings manager response value.");
    return false;
}

bool readResponseEntries(const JSONFormatter& response, std::vector<JSONFormatter>& entries)
{
    std::vector<JSONFormatter> read;
    if (!response.getObjectArray(kResponses, read))
        return false;
    entries = std::move(read);
    return true;
}

} // namespace Quenra::SettingsReplies
