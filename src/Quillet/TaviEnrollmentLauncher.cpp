#include "Quillet/TaviEnrollmentLauncher.h"

#include "DataGatherer/DataGatherer.h"
#include "DataGatherer/JSONUtilities.h"
#include "DataGatherer/RecordKeys.h"
#include "Quillet/AutoCOMController.h"
#include "Quillet/SetEnrollmentData.h"
#include "foundation/logging/Log.h"

#include <algorithm>

namespace Quillet::ContextRetrievalUtilities {
namespace {

using namespace EnrollmentRecordKeys;

constexpr wchar_t kLogSource[] = L"Quillet/TaviEnrollmentLauncher";

constexpr const wchar_t* kFullRecord[] = {
    kAccountId,
    kLanguageId,
    kAffiliateId,
    kProductKey,
    kPackageId,
    kFlexPackageId,
    kIsTrial,
    kExpiryDate,
    kExtendedExpiryDate,
    kEulaAcceptDate,
    kSegmentId,
    kSegmentTypeId,
    kSegmentTypeConfigId,
    kHardwareId,
    kSoftwareId,
    kOsType,
    kOsVersion,
    kSku,
    kIsInProductTransaction,
    kInstalledDate,
    kCohortId,
    kCohortName,
    kUiLcid,
    kPnvReleaseName,
    kQdhBuildVersion,
    kKvxBuildVersion,
};

template <typename Work>
int InApartment(const wchar_t* function, Work work)
{
    const AutoCOMController autoCOMController;
    if (!autoCOMController.IsInitialized()) {
        LOG(LOG_ERROR, function, L"autoCOMController.IsInitialized() failed.");
        return kNoApartment;
    }
    return work();
}

int Send(const wchar_t* function, const std::wstring& json)
{
    const int result = SetEnrollmentData::Execute(json);
    if (result != 0)
        LOG(LOG_ERROR, function, L"Failed Execute _setEntrollmentData with result %d", result);
    return result;
}

} // namespace

std::vector<std::wstring> GetAllContextKeys()
{
    return {std::begin(kFullRecord), std::end(kFullRecord)};
}

std::vector<std::wstring> ToContextKeys(const std::vector<std::wstring>& names)
{
    std::vector<std::wstring> keys;
    for (const std::wstring& name : names) {
        const auto* const found = std::ranges::find(kSubscriptionKeys, name, &SubscriptionKey::property);
        if (found != std::end(kSubscriptionKeys))
            keys.emplace_back(found->recordKey);
    }
    return keys;
}

int GatherAndSendContextData(const std::vector<std::wstring>& keys)
{
    constexpr wchar_t kFunction[] = L"Quillet::ContextRetrievalUtilities::GatherAndSendContextData";

    return InApartment(kFunction, [&] {
        FlatMap record;
        DataGatherer gatherer(std::make_shared<QvRegAPI>(), std::make_shared<QvUtilAPI>());
        if (const int result = gatherer.execute(keys, record); result != 0) {
            LOG(LOG_ERROR, kFunction, L"Failed dataGatherer.execute with result %d", result);
            return result;
        }
        return Send(kFunction, BuildPlaneJson(record));
    });
}

int SendContextData(const std::wstring& json)
{
    constexpr wchar_t kFunction[] = L"Quillet::ContextRetrievalUtilities::SendContextData";

    return InApartment(kFunction, [&] { return Send(kFunction, json); });
}

} // namespace Quillet::ContextRetrievalUtilities
