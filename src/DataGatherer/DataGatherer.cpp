#include "DataGatherer/DataGatherer.h"

#include "DataGatherer/RecordKeys.h"
#include "foundation/logging/Log.h"
#include "foundation/sysinfo/OSInfoProxy.h"
#include "foundation/sysinfo/RtMui.h"
#include "foundation/text/ProductKey.h"
#include "foundation/text/Text.h"

#include <array>

namespace Quillet {

using namespace EnrollmentRecordKeys;
using namespace Faltrix;

int DataGatherer::execute(const std::vector<std::wstring>& keys, FlatMap& out)
{
    keys_ = keys;
    for (const std::wstring& key : keys_)
        data_[key].clear();

    _gatherAll();
    out = data_;
    _reportAll(out);
    return 0;
}

void DataGatherer::_gatherAll()
{
    if (_isRequested(kSoftwareId) && _isRequested(kHardwareId))
        _getMachineID();
    if (_isRequested(kOsType))
        _gatherOSData();
    _gatherSubscriptionData();
    if (_isRequested(kCohortId) || _isRequested(kCohortName))
        _getCohortData(data_[kCohortId], data_[kCohortName]);
    if (_isRequested(kUiLcid))
        _getUILcid();
    _gatherVersions();
}

void DataGatherer::_getMachineID()
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getMachineID";
    constexpr DWORD kIdChars = 1025;

    if (const DWORD error = utility_->Initialize()) {
        LOG(LOG_ERROR, kFunction, L"Failed to initialize QvUtil, error %d", error);
        return;
    }

    std::array<wchar_t, kIdChars> hardwareId{};
    std::array<wchar_t, kIdChars> softwareId{};
    if (const DWORD error = utility_->QvGetMachineID(hardwareId.data(), kIdChars, softwareId.data(), kIdChars)) {
        LOG(LOG_ERROR, kFunction, L"Unable to get machine ID, error  %d", error);
        return;
    }
    data_[kSoftwareId] = UpToNul(softwareId);
    data_[kHardwareId] = UpToNul(hardwareId);
}

void DataGatherer::_gatherOSData()
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_gatherOSData";

    data_[kOsType] = L"windows";

    Faltrix::internal::OSInfoProxy<> system;
    OSVersionCode code{};
    OSVersionFlag flag{};
    OSVersion version;
    if (!system.GetOSVersionCodeAndFlag(code, flag) || !system.GetOSVersion(version)) {
        LOG(LOG_ERROR, kFunction, L"Failed to gather OS information");
        LOG(LOG_ERROR, kFunction, L"Defaulting to empty OS version");
        data_[kOsVersion].clear();
        return;
    }

    // The last number reads like a word size, but the record has 64 there for every Windows from XP on.
    data_[kOsVersion] = Format(L"%lu.%lu.%u.%s", version.major, version.minor, version.servicePack,
                               flag == kOSFlagXPOrLater ? L"64" : L"32");
}

void DataGatherer::_getUILcid()
{
    data_[kUiLcid] = Format(L"%lu", MuiGetMappedLocale());
}

void DataGatherer::_reportAll(const FlatMap& data)
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_reportAll";

    LOG(LOG_NORMAL, kFunction, L"report all data:");
    for (const auto& [key, value] : data)
        LOG(LOG_NORMAL, kFunction, L"data[%s] = %s", key, key == kProductKey ? L"" : BlankProductKey(value));
}

} // namespace Quillet
