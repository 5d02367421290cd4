#include "standins/installation/InstalledSuite.h"

#include "foundation/text/Convert.h"
#include "standins/machine/Registry.h"
#include "standins/rtmui/ResourceLibrary.h"

namespace Standin {
namespace {

constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Velcor\\KVX\\Settings";

} // namespace

InstalledSuite::InstalledSuite()
{
    InstallResourceLibrary();
    FillEnrollmentSources(platform, subscriptions);

    // An account would end the look-ups.
    subscriptions.setProperty(kProduct, L"accnt_id", L"");
    subscriptions.setProperty(kProduct, L"appid", L"11");
    subscriptions.setProperty(kProduct, L"app_code", L"rqa");
    subscriptions.setProperty(kProduct, L"flags", L"0");
    subscriptions.addProduct(kSecondProduct, {{L"appid", L"22"},
                                              {L"app_code", L"wkj"},
                                              {L"settings", L"2027-01-31 23:59"},
                                              {L"extended_expiry_dt", L"2027-02-28"}});
    // The suite itself has a subscription too, which the subscription state is read from first.
    subscriptions.addProduct(kSuiteProduct, {{L"trial", L"1"},
                                             {L"accnt_id", L""},
                                             {L"flags", L"0"},
                                             {L"settings", L"2027-01-31 23:59"},
                                             {L"extended_expiry_dt", L"2027-02-28"}});

    // The settings that an installation comes with, at the values that change nothing.
    SetNumber(kSettingsKey, L"DisableCultureLookup", 0);
    SetNumber(kSettingsKey, L"CultureLookUpTimeout", 3600);
    SetText(kSettingsKey + std::wstring(L"\\generalSettings"), L"ResDll", L"QvRes.dll");
    SetNumber(kMainProductKey, L"culture_sync_force", 0);

    resetCulture();
}

void InstalledSuite::resetCulture()
{
    resetCulture({.code = Faltrix::ToNarrow(kStartCulture, CP_UTF8),
                  .lcid = 1033,
                  .language = "en",
                  .domain = "us.velcor.example",
                  .sku = "SKU-US-1"});
}

void InstalledSuite::resetCulture(const LookupCulture& culture)
{
    const struct {
        const wchar_t* registryName;
        const wchar_t* property;
        std::string text;
    } values[] = {
        {L"culture", L"applang", culture.code},
        {L"lcid", L"lcid", std::to_string(culture.lcid)},
        {L"domain", L"website", culture.domain},
        {L"lang", L"lang", culture.language},
    };

    for (const auto& [registryName, property, narrow] : values) {
        const std::wstring text = Faltrix::ToWide(narrow, CP_UTF8);
        for (const wchar_t* key : kCultureKeys)
            SetText(key, registryName, text);
        for (const wchar_t* product : {kProduct, kSecondProduct})
            subscriptions.setProperty(product, property, text);
    }
    SetText(kQueryParams, L"ocsku", Faltrix::ToWide(culture.sku, CP_UTF8));
    DeleteValue(kMainProductKey, L"culture_lookup");
}

} // namespace Standin
