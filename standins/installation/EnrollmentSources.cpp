#include "standins/installation/EnrollmentSources.h"

#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"

namespace Standin {

void FillEnrollmentSources(Platform& platform, SubscriptionManager& subscriptions)
{
    SetText(kQueryParams, L"culture", L"fr-ca");
    SetText(kQueryParams, L"EulaDt", L"2024-03-01 09:15:30");
    SetText(kQueryParams, L"ocsku", L"550-12");
    SetText(kQueryParams, L"rcode", L"R42\\spring");
    SetText(kSubstitute, L"build", L"16,0,53,7");
    SetText(L"SOFTWARE\\Velcor\\QDH", L"Version", L"4.1.0.9");
    SetNumber(kTransactionKey, L"enable", 1);

    // What leads to the partner's INI file, short of the file itself.
    SetText(kCoreOemKey, L"buildkey", L"B1");
    SetText(kSubstitute, L"lcid", L"1033");
    SetText(kPartnerTermsKey, L"terms", L"2");

    InstallQvUtil();
    platform.setCohortEntry(LR"({"old":"{\"id\":\"7\",\"name\":\"Spring, wave: 2\"}"})");
    subscriptions.addProduct(kProduct, {{L"trial", L"1"},
                                        {L"package_id", L"pkg-1"},
                                        {L"flex_pkg_id", L"flex-2"},
                                        {L"settings", L"2027-01-31 23:59"},
                                        {L"extended_expiry_dt", L"2027-02-28"},
                                        {L"product_key", kPlantedKey},
                                        {L"accnt_id", L"acct-3"},
                                        {L"segmentid", L"seg-4"},
                                        {L"segmenttypeid", L"type-5"},
                                        {L"segmenttypeconfigid", L"config-6"},
                                        {L"installed", L"20240229"},
                                        {L"applang", L"de-de"},
                                        {L"affid", L"105"}});
}

} // namespace Standin
