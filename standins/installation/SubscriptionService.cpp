#include "standins/installation/SubscriptionService.h"

#include "framework/json/Json.h"

#include <sstream>

namespace Standin {
namespace {

namespace Json = Quenra::Json;

// A provision's member and the database's property have the same name. The update has its own name for one of them.
constexpr struct {
    const wchar_t* property;
    const wchar_t* inUpdate;
} kCultureValues[] = {
    {L"applang", L"applang"}, {L"lcid", L"lcid"}, {L"website", L"domain"}, {L"lang", L"lang"}, {L"ocsku", L"ocsku"},
};

std::wstring TextOf(const Json::Value& provision, const wchar_t* name)
{
    std::wstring text;
    Json::readString(provision, name, text);
    return text;
}

// Here a product's "app_code" is its code in lower case, and the database ignores case.
std::vector<std::wstring> ProductsIn(const Json::Value& provision)
{
    std::vector<std::wstring> products;
    std::wistringstream codes(TextOf(provision, L"app_code"));
    for (std::wstring code; std::getline(codes, code, L';');)
        products.push_back(code);
    return products;
}

} // namespace

SubscriptionService::SubscriptionService(SubscriptionManager& database) : database_(database)
{
    bus_.subscribe(L"Core.Subscription.RefreshSubscriptionState",
                   [this](const BusMessage&) { publish(L"Core.Subscription.SubscriptionState", L"{}"); });
    bus_.subscribe(L"Core.Subscription.ChangeSubscriptionState",
                   [this](const BusMessage& change) { applyChange(change.payload); });
}

void SubscriptionService::applyChange(const std::wstring& payload)
{
    Json::Document change;
    const Json::Value* list = Json::parse(payload, change) ? Json::findMember(change, L"provision_list") : nullptr;
    if (!list || !list->IsArray() || list->Empty())
        return;

    const Json::Value& provision = *list->Begin();
    std::wstring members;
    for (const auto& [property, inUpdate] : kCultureValues) {
        const std::wstring text = TextOf(provision, property);
        for (const std::wstring& product : ProductsIn(provision))
            database_.setProperty(product, property, text);
        members += (members.empty() ? L"" : L",") + Json::quote(inUpdate) + L':' + Json::quote(text);
    }
    publish(L"Core.Subscription.SubscriptionUpdated", L'{' + members + L'}');
}

void SubscriptionService::publish(const wchar_t* name, const std::wstring& payload)
{
    bus_.publish({.name = name, .payload = payload, .sender = kSubscriptionServiceSender});
}

} // namespace Standin
