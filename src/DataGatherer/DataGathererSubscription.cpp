// The record values that come from the subscription of one installed product. The chain of product, manager and
// subscription ends at its first broken link, and every key behind it stays empty.
#include "DataGatherer/DataGatherer.h"

#include "DataGatherer/RecordKeys.h"
#include "DataGatherer/ValidatedCreation.h"
#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/apps/AppInfoReg.h"
#include "suite/subdb/ProductSubscription.h"

namespace Quillet {
namespace {

using namespace EnrollmentRecordKeys;

constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_gatherSubscriptionData";

constexpr const wchar_t* kKeysBehindTheSubscription[] = {
    kIsTrial,   kPackageId, kFlexPackageId, kExpiryDate,          kExtendedExpiryDate, kSku,        kProductKey,
    kAccountId, kSegmentId, kSegmentTypeId, kSegmentTypeConfigId, kInstalledDate,      kLanguageId, kAffiliateId,
};

constexpr std::wstring_view kProductsPassedOver[] = {kMainProductCode, L"WKJ", L"DQR"};

bool CanStandForTheInstallation(std::wstring_view product)
{
    const auto isProduct = [&](std::wstring_view code) { return Faltrix::EqualsIgnoreCase(code, product); };
    return !product.empty() && std::ranges::none_of(kProductsPassedOver, isProduct);
}

const wchar_t* PropertyBehind(std::wstring_view recordKey)
{
    const auto* const found = std::ranges::find(kSubscriptionKeys, recordKey, &SubscriptionKey::recordKey);
    return found == std::end(kSubscriptionKeys) ? L"" : found->property;
}

} // namespace

void DataGatherer::_gatherSubscriptionData()
{
    if (_isRequested(kIsInProductTransaction))
        _getSubscriptionIPTData(data_[kIsInProductTransaction]);
    if (_isRequested(kEulaAcceptDate))
        _getSubscriptionEULADate();

    const std::wstring product = _getInstalledAppName();
    if (product.empty()) {
        LOG(LOG_ERROR, kFunction, L"Failed to get random installed app to do querys against SubMgr with");
        return;
    }

    Faltrix::ComPtr<IQvSubMgr> manager;
    const HRESULT result = QvCreateInstanceValidated(CLSID_QvSubMgr, nullptr, CLSCTX_ALL, IID_IQvSubMgr,
                                                     reinterpret_cast<void**>(manager.GetAddressOf()), TRUE);
    if (FAILED(result) || !manager) {
        LOG(LOG_ERROR, kFunction, L"Failed to create sub manager object, error code: 0x%08X", result);
        return;
    }

    const ProductSubscription info(*manager.Get(), product);
    if (info.failure() != ProductSubscription::Failure::None)
        return;

    for (const wchar_t* key : kKeysBehindTheSubscription) {
        if (_isRequested(key))
            data_[key] = _getSubscriptionValue(info, key);
    }
}

std::wstring DataGatherer::_getSubscriptionValue(const ProductSubscription& info, const std::wstring& key)
{
    std::wstring value;
    if (key == kSku) {
        _getSubscriptionSKUData(value);
        return value;
    }
    if (key == kLanguageId && _getCultureFromRegistry(value) && !value.empty()) {
        LOG(LOG_NORMAL, kFunction, L"Got Value from registry. ");
        return value;
    }

    const bool found = _getSubscriptionPropertyString(info, PropertyBehind(key), value);
    if (key == kIsTrial) {
        if (!found)
            LOG(LOG_ERROR, kFunction, L"Defaulting to 'false' for '%s'", key);
        return value == L"1" ? L"true" : L"false";
    }
    if (!found)
        LOG(LOG_ERROR, kFunction, L"Defaulting to empty for '%s'", key);
    return value;
}

bool DataGatherer::_getSubscriptionPropertyString(const ProductSubscription& info, const wchar_t* name,
                                                  std::wstring& out)
{
    std::optional<std::wstring> text = info.GetProperty(name).text;
    if (!text) {
        LOG(LOG_ERROR, L"Quillet::DataGatherer::_getSubscriptionPropertyString",
            L"Failed to get property \"%s\" from SubMgr", name);
        return false;
    }
    out = std::move(*text);
    return true;
}

std::wstring DataGatherer::_getInstalledAppName()
{
    std::vector<std::wstring> products;
    if (!CAppInfoReg::ForLocalMachine().QueryAppList(products))
        return {};
    const auto product = std::ranges::find_if(products, CanStandForTheInstallation);
    return product == products.end() ? std::wstring() : *product;
}

} // namespace Quillet
