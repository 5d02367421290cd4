#include "Torvik/CultureSkuReply.h"

#include "Torvik/json2cpp/Json2CppUtils.h"

namespace Quenra {

using Json2CppUtils::fromJsonMember;

void SkuInfo::readMembers(const Json::Value& object)
{
    fromJsonMember(object, L"Sku", Sku);
}

void CultureInfo::readMembers(const Json::Value& object)
{
    fromJsonMember(object, L"Code", Code);
    fromJsonMember(object, L"Lcid", Lcid);
    fromJsonMember(object, L"Language", Language);
    fromJsonMember(object, L"Domain", Domain);
    fromJsonMember(object, L"SiteId", SiteId);
}

void BusinessRule::readMembers(const Json::Value& object)
{
    fromJsonMember(object, L"Code", Code);
    fromJsonMember(object, L"Information", Information);
    fromJsonMember(object, L"RuleType", RuleType);
}

bool CultureSkuReply::fromJson(const std::wstring& text)
{
    Json::Document root;
    if (!Json::parse(text, root) || !root.IsObject())
        return false;

    fromJsonMember(root, L"SkuInfo", SkuInfo);
    fromJsonMember(root, L"CultureInfo", CultureInfo);
    fromJsonMember(root, L"SwapCultureSku", SwapCultureSku);
    fromJsonMember(root, L"Status", Status);
    fromJsonMember(root, L"StatusCode", StatusCode);
    fromJsonMember(root, L"BusinessRules", BusinessRules);
    return true;
}

} // namespace Quenra
