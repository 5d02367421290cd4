// Asking the subscription service to move the installed products to another culture.
#include "Torvik/RegistryValues.h"
#include "Torvik/TorvikImpl.h"
#include "Torvik/TorvikLog.h"
#include "framework/json/Json.h"
#include "suite/apps/AppInfoReg.h"
#include "suite/messages/SuiteMessages.h"
#include "suite/registry/SuiteKeys.h"
#include "suite/subdb/ProductSubscription.h"

namespace Quenra {
namespace {

constexpr wchar_t kFunction[] = L"Quenra::TorvikImpl::publishCultureChange";

// Every entry ends in a semicolon. What cannot be read gets no entry, so the lists may differ in length.
struct ProductLists {
    std::wstring products;
    std::wstring appIds;
    std::wstring appCodes;
};

bool appendProperty(const ProductSubscription& subscription, const wchar_t* name, Faltrix::FormatFor<HRESULT> failed,
                    std::wstring& list)
{
    const SubscriptionProperty property = subscription.GetProperty(name);
    if (property.text)
        list += *property.text + L';';
    else
        LOG(LOG_ERROR, kFunction, failed, property.result);
    return property.text.has_value();
}

void appendProduct(IQvSubMgr& manager, const std::wstring& productId, ProductLists& lists)
{
    lists.products += productId + L';';

    const ProductSubscription subscription(manager, productId);
    switch (subscription.failure()) {
    case ProductSubscription::Failure::GetSubInfo:
        LOG(LOG_ERROR, kFunction, L"Failed on IQvSubMgr::GetSubInfo hr = %x, varRet.lVal = %x", subscription.result(),
            subscription.status());
        break;
    case ProductSubscription::Failure::QueryInterface:
        LOG(LOG_ERROR, kFunction, L"Failed QueryInterface for IQvSubInfo %x", subscription.result());
        break;
    case ProductSubscription::Failure::None:
        if (appendProperty(subscription, L"appid", L"Failed on IQvSubMgr::GetProperty appid hr = %x ", lists.appIds))
            appendProperty(subscription, L"app_code", L"Failed on IQvSubMgr::GetProperty appcode hr = %x ",
                           lists.appCodes);
        break;
    }
}

// The subscription service may rely on this very layout, uneven blanks included.
std::wstring provisionList(const ProductLists& lists, const CultureChange& change)
{
    using Json::quote;
    return Faltrix::Format(LR"({ "provision_list":[{"app_code":%s,"appid" : %s,"applang" : %s,"lcid" : %s,)"
                           LR"("website" : %s,"lang" : %s,"ocsku" : %s}] })",
                           quote(lists.appCodes), quote(lists.appIds), quote(change.culture), quote(change.lcid),
                           quote(change.domain), quote(change.lang), quote(change.sku));
}

} // namespace

bool TorvikImpl::publishCultureChange(const CultureChange& change)
{
    LOG(LOG_NORMAL, kFunction, L"publishCultureChange %s", change.culture);

    CAppInfoReg appInfo = CAppInfoReg::ForLocalMachine();
    AppList installed;
    if (const DWORD error = appInfo.QueryAppList(installed); error || installed.empty()) {
        LOG(LOG_ERROR, kFunction, L"Failed QueryAppList %ld", error);
        return false;
    }

    const Faltrix::ComInitScope apartment;
    Faltrix::ComPtr<IQvSubMgr> manager;
    if (const HRESULT result = CreateSubscriptionManager(manager); FAILED(result) || !manager) {
        LOG(LOG_ERROR, kFunction, L"Failed on IQvSubMgr::QvCreateInstanceNoAuthhr = %x", result);
        return false;
    }

    ProductLists lists;
    for (const wchar_t* productId : installed) {
        if (productId != kMainProductCode)
            appendProduct(*manager.Get(), productId, lists);
    }
    LOG(LOG_INFORMATION, kFunction, L"products = %s appids = %s, app_codes = %s", lists.products, lists.appIds,
        lists.appCodes);

    if (!publishMessage(SuiteMessages::kChangeSubscriptionState, provisionList(lists, change), kFunction) ||
        !writeRegValue(SuiteKeys::kProduct, kCultureLookUpValue, change.culture))
        return false;

    LOG(LOG_NORMAL, kFunction, L"Publish message %s successfully!", SuiteMessages::kChangeSubscriptionState);
    return true;
}

} // namespace Quenra
