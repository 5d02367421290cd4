#include "Quillet/SetEnrollmentData.h"

#include "DataGatherer/JSONUtilities.h"
#include "Quillet/PurgeLogFilter.h"
#include "Quillet/TaviClientAPIWrapper.h"
#include "foundation/logging/Log.h"

#include <memory>
#include <optional>

namespace Quillet {
namespace {

constexpr wchar_t kLogSource[] = L"Quillet/SetEnrollmentData";

// The text without its empty members, or nothing when it is to be sent as it stands. A record can be large, so the
// text that stays is never copied.
std::optional<std::wstring> WithoutEmptyMembers(const std::wstring& json)
{
    constexpr wchar_t kFunction[] = L"Quillet::SetEnrollmentData::purgeEmptyValuesFromJson";

    LOG(LOG_NORMAL, kFunction, L"Purge empty value string from json.");
    FlatMap members;
    // Not the cutting reader alone, so that a valid record's "10:30" is not sent as "10".
    if (!ReadFlatJson(json, members)) {
        LOG(LOG_NORMAL, kFunction, L"failed in ParsePlaneJsonToMap, retruning.");
        return std::nullopt;
    }

    PurgeLogFilter loggable(json);
    std::erase_if(members, [&](const FlatMap::value_type& member) {
        if (member.second.empty())
            LOG(LOG_NORMAL, kFunction, L"Purge pair for empty value, corresponded key is: %s",
                loggable.name(member.first));
        return member.second.empty();
    });

    if (FlatJsonLength(members) == json.size()) {
        LOG(LOG_NORMAL, kFunction, L"There is no emty values in json, do not change original json.");
        return std::nullopt;
    }
    std::wstring purged = WriteFlatJson(members);
    LOG(LOG_NORMAL, kFunction, L"Json Data after purge: %s", loggable.text(purged));
    return purged;
}

} // namespace

int SetEnrollmentData::Execute(const std::wstring& json)
{
    constexpr wchar_t kFunction[] = L"Quillet::SetEnrollmentData::Execute";

    const std::optional<std::wstring> rebuilt = WithoutEmptyMembers(json);
    const std::wstring& purged = rebuilt ? *rebuilt : json;
    LOG(LOG_NORMAL, kFunction, L"SetEnrollmentData::Execute, json data to send: %s", PurgeLogFilter(json).text(purged));

    const auto platform = std::make_shared<TaviClientAPIWrapper>();
    if (const HRESULT result = platform->Initialize(); FAILED(result)) {
        LOG(LOG_ERROR, kFunction, L"SetEnrollmentData failed with result 0x%08X", result);
        return kNotStored;
    }

    const Faltrix::UniqueBstr record = Faltrix::MakeBstr(purged);
    const Faltrix::UniqueBstr recordId = Faltrix::MakeBstr(ContextStoreId);
    return FAILED(platform->SetData(recordId.get(), record.get(), 0)) ? kNotStored : 0;
}

void SetEnrollmentData::purgeEmptyValuesFromJson(std::wstring& json)
{
    if (std::optional<std::wstring> purged = WithoutEmptyMembers(json))
        json = std::move(*purged);
}

} // namespace Quillet
