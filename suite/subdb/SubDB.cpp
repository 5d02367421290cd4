#include "suite/subdb/SubDB.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/apps/AppInfoReg.h"
#include "suite/subdb/ProductSubscription.h"

#include <algorithm>
#include <ctime>
#include <cwchar>

namespace SimpleSubDBInterface {
namespace {

using namespace Faltrix;

constexpr wchar_t kLogSource[] = L"SubDB";

// The year that std::tm counts from.
constexpr int kBaseYear = 1900;

using Texts = std::map<std::wstring, std::wstring>;

enum class Search { FirstProduct, AllProducts };

std::optional<std::wstring> ReadOfProduct(const wchar_t* function, IQvSubMgr& manager, const std::wstring& code,
                                          const std::wstring& name)
{
    const ProductSubscription product(manager, code, ProductSubscription::Rules::DatabaseClient);
    switch (product.failure()) {
    case ProductSubscription::Failure::GetSubInfo:
        LOG(LOG_ERROR, function, L"IQvSubMgr::GetSubInfo for '%s' failed: result=0x%X resultVariant=0x%X", code,
            product.result(), product.status());
        return std::nullopt;
    case ProductSubscription::Failure::QueryInterface:
        LOG(LOG_ERROR, function, L"QI for IQvSubInfo failed: 0x%X", product.result());
        return std::nullopt;
    case ProductSubscription::Failure::None:
        break;
    }

    SubscriptionProperty property = product.GetProperty(name);
    if (!property.text) {
        LOG(LOG_WARNING, function, L"IQvSubInfo::GetProperty(%s) failed: result=0x%X vtResult=0x%X", name,
            property.result, property.status);
    }
    return std::move(property.text);
}

HRESULT ReadOfProducts(const wchar_t* function, const std::wstring& name, Search search, Texts& texts)
{
    ComPtr<IQvSubMgr> manager;
    if (const HRESULT result = CreateSubscriptionManager(manager); FAILED(result)) {
        LOG(LOG_ERROR, function, L"QvCreateInstanceNoAuth(IID_IQvSubMgr) failed: 0x%0X", result);
        return result;
    }
    if (!manager) {
        LOG(LOG_ERROR, function, L"QvCreateInstanceNoAuth(IID_IQvSubMgr) returned NULL");
        return E_FAIL;
    }

    CAppInfoReg appInfo = CAppInfoReg::ForLocalMachine();
    std::vector<std::wstring> codes;
    if (!appInfo.QueryAppList(codes)) {
        LOG(LOG_ERROR, function, L"QueryAppList failed");
        return E_FAIL;
    }

    for (const std::wstring& code : codes) {
        std::optional<std::wstring> text = ReadOfProduct(function, *manager.Get(), code, name);
        if (!text)
            continue;
        texts.emplace(code, std::move(*text));
        if (search == Search::FirstProduct)
            break;
    }
    return S_OK;
}

} // namespace

HRESULT GetSubDBString(const std::wstring& property, std::wstring& text)
{
    constexpr const wchar_t* kFunction = L"SimpleSubDBInterface::GetSubDBString";

    Texts found;
    if (const HRESULT result = ReadOfProducts(kFunction, property, Search::FirstProduct, found); FAILED(result))
        return result;
    if (found.empty())
        return S_FALSE;

    text = std::move(found.begin()->second);
    LOG(LOG_NORMAL, kFunction, L"IQvSubInfo::GetProperty(%s) returned '%s'", property,
        EqualsIgnoreCase(property, L"product_key") ? L"" : text.c_str());
    return S_OK;
}

HRESULT GetSubDBStringMap(const std::wstring& property, Texts& texts)
{
    return ReadOfProducts(L"SimpleSubDBInterface::GetSubDBStringMap", property, Search::AllProducts, texts);
}

int64_t GetSubDBLatestDate(const std::wstring& property)
{
    Texts dates;
    if (FAILED(GetSubDBStringMap(property, dates)) || dates.empty())
        return kNoDate;

    // Written as YYYYMMDD, the greatest text is the latest date.
    const std::wstring& latest = std::ranges::max_element(dates, {}, &Texts::value_type::second)->second;
    SYSTEMTIME date{};
    return ConvertSubDBDateToSystemtime(latest, date) ? ConvertSystemtimeTotime_t(date) : kNoDate;
}

bool ConvertSubDBDateToSystemtime(const std::wstring& text, SYSTEMTIME& date)
{
    constexpr const wchar_t* kFunction = L"SimpleSubDBInterface::ConvertSubDBDateToSystemtime";

    if (text.empty()) {
        LOG(LOG_ERROR, kFunction, L"Date string empty");
        return false;
    }

    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    if (_snwscanf(text.c_str(), text.size(), L"%4u%2u%2u", &year, &month, &day) != 3) {
        LOG(LOG_ERROR, kFunction, L"Date parse failed");
        return false;
    }

    date = {};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return true;
}

int64_t ConvertSystemtimeTotime_t(const SYSTEMTIME& time)
{
    if (time.wYear < kBaseYear) {
        LOG(LOG_ERROR, L"SimpleSubDBInterface::ConvertSystemtimeTotime_t", L"sysTime < 1900");
        return kNoDate;
    }

    std::tm local{};
    local.tm_sec = time.wSecond;
    local.tm_min = time.wMinute;
    local.tm_hour = time.wHour;
    local.tm_mday = time.wDay;
    local.tm_mon = time.wMonth - 1;
    local.tm_year = time.wYear - kBaseYear;
    local.tm_isdst = -1;
    return _mktime64(&local);
}

} // namespace SimpleSubDBInterface
