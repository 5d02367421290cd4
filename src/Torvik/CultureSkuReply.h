// What the culture look-up service answers. A reply lives on the stack of one look-up.
#pragma once

#include "framework/json/Json.h"

#include <cstdint>
#include <vector>

namespace Quenra {

struct SkuInfo {
    std::wstring Sku;

    void readMembers(const Json::Value& object);
};

struct CultureInfo {
    std::wstring Code;
    int32_t Lcid = 0;
    std::wstring Language;
    std::wstring Domain;
    int32_t SiteId = 0;

    void readMembers(const Json::Value& object);
};

struct BusinessRule {
    std::wstring Code;
    std::wstring Information;
    int32_t RuleType = 0;

    void readMembers(const Json::Value& object);
};

struct CultureSkuReply {
    Quenra::SkuInfo SkuInfo;
    Quenra::CultureInfo CultureInfo;
    // False: the installation is to stay as it is.
    bool SwapCultureSku = false;
    std::wstring Status;
    int32_t StatusCode = 0;
    std::vector<BusinessRule> BusinessRules;

    // False only when the text is no JSON object. A missing or ill-typed member is logged and keeps its value.
    bool fromJson(const std::wstring& text);
};

} // namespace Quenra
