// The record values that come from the registry. A value of another type than the expected one counts as unreadable.
#include "DataGatherer/DataGatherer.h"

#include "DataGatherer/RecordKeys.h"
#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/registry/SuiteKeys.h"

#include <array>

namespace Quillet {

using namespace EnrollmentRecordKeys;

bool DataGatherer::_readText(const wchar_t* path, const wchar_t* valueName, std::wstring& out)
{
    std::array<wchar_t, MAX_PATH> buffer{};
    DWORD type = REG_NONE;
    DWORD size = sizeof(buffer);
    const LONG error = registry_->RegReadValue(HKEY_LOCAL_MACHINE, path, valueName, &type,
                                               reinterpret_cast<BYTE*>(buffer.data()), &size, QvRegAPI::kPlain);
    if (error != ERROR_SUCCESS || type != REG_SZ)
        return false;
    out = Faltrix::UpToNul(buffer);
    return true;
}

bool DataGatherer::_getSZRegKeyValue(const wchar_t* path, const wchar_t* valueName, std::wstring& out)
{
    if (_readText(path, valueName, out))
        return true;
    LOG(LOG_ERROR, L"Quillet::DataGatherer::_getSZRegKeyValue", L"Failed to query key registry value from %s",
        valueName);
    return false;
}

void DataGatherer::_getSubscriptionIPTData(std::wstring& out)
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getSubscriptionIPTData";
    constexpr wchar_t kPath[] = L"Software\\Velcor\\KVX\\Settings\\InProductTransaction\\";

    DWORD enabled = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof(enabled);
    const LONG error = registry_->RegReadValue(HKEY_LOCAL_MACHINE, kPath, L"enable", &type,
                                               reinterpret_cast<BYTE*>(&enabled), &size, QvRegAPI::kPlain);
    if (error != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(enabled)) {
        LOG(LOG_ERROR, kFunction, L"Failed to query IPT registry value");
        LOG(LOG_ERROR, kFunction, L"Defaulting to empty IPT value");
        return;
    }
    out = enabled == 1 ? L"true" : L"false";
}

void DataGatherer::_getSubscriptionEULADate()
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getSubscriptionEULADate";
    constexpr wchar_t kSuitePath[] = L"software\\velcor\\kvx\\appinfo\\substitute\\queryparams";
    constexpr wchar_t kPartnerPath[] = L"Software\\Velcor\\OemInfo\\Activation\\Tapstart\\QueryParams\\";
    constexpr wchar_t kValueName[] = L"EulaDt";

    std::wstring& date = data_[kEulaAcceptDate];
    if (_getSZRegKeyValue(kSuitePath, kValueName, date))
        return;
    LOG(LOG_ERROR, kFunction, L"Failed to get EULA date from registry: %s, we will try from %s", kSuitePath,
        kPartnerPath);
    if (!_getSZRegKeyValue(kPartnerPath, kValueName, date))
        LOG(LOG_ERROR, kFunction, L"Failed to get EULA date from registry: %s", kPartnerPath);
}

bool DataGatherer::_getCultureFromRegistry(std::wstring& out)
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getCultureFromRegistry";

    if (!_readText(kQueryParamsKey, L"culture", out)) {
        LOG(LOG_ERROR, kFunction, L"Failed to query Culture registry value");
        LOG(LOG_ERROR, kFunction, L"Defaulting to empty Culture value from Registry");
        return false;
    }
    LOG(LOG_NORMAL, kFunction, L"LangID: %s", out);
    return true;
}

void DataGatherer::_gatherVersions()
{
    static constexpr struct {
        const wchar_t* key;
        const wchar_t* path;
        const wchar_t* valueName;
        const wchar_t* function;
        Faltrix::FormatFor<const wchar_t*, const wchar_t*> failed;
    } kSources[] = {
        {kPnvReleaseName, SuiteKeys::kQueryParams, L"rcode", L"Quillet::DataGatherer::_getPNVReleaseName",
         L"Failed to get PNV build from registry: %s\\%s"},
        {kQdhBuildVersion, L"SOFTWARE\\Velcor\\QDH", L"Version", L"Quillet::DataGatherer::_getQDHBuildVersion",
         L"Failed to get QDH build from registry: %s\\%s"},
        {kKvxBuildVersion, L"SOFTWARE\\Velcor\\KVX\\AppInfo\\Substitute", L"build",
         L"Quillet::DataGatherer::_getKVXBuildVersion", L"Failed to get KVX build from registry: %s\\%s"},
    };

    for (const auto& [key, path, valueName, function, failed] : kSources) {
        if (_isRequested(key) && !_getSZRegKeyValue(path, valueName, data_[key]))
            LOG(LOG_ERROR, function, failed, path, valueName);
    }
}

} // namespace Quillet
