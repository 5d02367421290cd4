#include "Selmar/SubDbCulture.h"

#include "Selmar/Console.h"
#include "suite/apps/AppInfoReg.h"
#include "suite/subdb/ProductSubscription.h"

#include <set>

namespace Quenra {
namespace {

constexpr CultureField kProperties[] = {
    {L"applang", &CultureRecord::culture},
    {L"lcid", &CultureRecord::lcid},
    {L"website", &CultureRecord::domain},
    {L"lang", &CultureRecord::lang},
};

bool checkOpened(const ProductSubscription& product)
{
    if (product.failure() == ProductSubscription::Failure::GetSubInfo)
        printLine(L"Failed on IQvSubMgr::GetSubInfo hr = %x, varRet.lVal = %x", product.result(), product.status());
    if (product.failure() == ProductSubscription::Failure::QueryInterface)
        printLine(L"Failed QueryInterface for IQvSubInfo %x", product.result());
    return product.failure() == ProductSubscription::Failure::None;
}

bool readProperties(const ProductSubscription& product, CultureRecord& record)
{
    bool complete = true;
    for (const CultureField& field : kProperties) {
        SubscriptionProperty property = product.GetProperty(field.name);
        if (property.text) {
            record.*field.value = std::move(*property.text);
        } else {
            printLine(L"Failed on IQvSubMgr::GetProperty %s hr = %x ", field.name, property.result);
            complete = false;
        }
    }
    return complete;
}

bool readProducts(IQvSubMgr& manager, const AppList& products, CultureRecord& record)
{
    bool complete = true;
    std::set<std::wstring> cultures;
    for (const wchar_t* code : products) {
        if (code == kMainProductCode)
            continue;
        const ProductSubscription product(manager, code);
        if (!checkOpened(product))
            continue;
        complete &= readProperties(product, record);
        cultures.insert(record.culture);
    }

    if (cultures.empty()) {
        printLine(L"Failed to get culture from products");
        return false;
    }
    if (cultures.size() > 1)
        printLine(L"more then one culture detected");
    printLine(L"subdb: culture = %s lcid = %s, domain = %s, lang = %s", record.culture, record.lcid, record.domain,
              record.lang);
    return complete;
}

} // namespace

bool readCultureFromSubDb(CultureRecord& record)
{
    const Faltrix::ComInitScope apartment;
    Faltrix::ComPtr<IQvSubMgr> manager;
    if (const HRESULT result = CreateSubscriptionManager(manager); FAILED(result) || !manager) {
        printLine(L"Failed on IQvSubMgr::QvCreateInstanceNoAuthhr = %x", result);
        return false;
    }

    CAppInfoReg appInfo = CAppInfoReg::ForLocalMachine();
    AppList products;
    if (const DWORD error = appInfo.QueryAppList(products); error || products.empty()) {
        printLine(L"Failed QueryAppList %ld", error);
        return false;
    }
    return readProducts(*manager.Get(), products, record);
}

} // namespace Quenra
