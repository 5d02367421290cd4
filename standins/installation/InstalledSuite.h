// The whole stand-in suite on one machine, such that all three modules can do their work: an unregistered installation
// in en-US that has not looked its culture up yet. One at a time, used by one thread. The bus is not part of it.
//
// Link standin_installation, and start the program through the look-up service (see LookupService.h).
//
//     Standin::InstalledSuite suite;
//     Standin::Host host;
//     Standin::SubscriptionService service(suite.subscriptions);
//     ... launch Quillet and Selmar, then Torvik, whose worker sets everything going ...
#pragma once

#include "standins/installation/EnrollmentSources.h"
#include "standins/lookup/LookupService.h"
#include "standins/qvupdutl/UpdateUtility.h"

namespace Standin {

// Holds "culture_lookup" and "culture_sync_force".
inline constexpr wchar_t kMainProductKey[] = L"SOFTWARE\\Velcor\\KVX";

// The suite's own product code. The modules pass it over where they look for the products that it protects.
inline constexpr wchar_t kSuiteProduct[] = L"KVX";

// Every key that holds "culture", "lcid", "domain" and "lang", once each.
inline constexpr const wchar_t* kCultureKeys[] = {
    kSubstitute,
    kQueryParams,
    L"SOFTWARE\\Velcor\\KVX\\OEM\\ConfigCheck",
    kPartnerTermsKey,
    L"SOFTWARE\\Velcor\\OemInfo\\BuildKey",
    L"SOFTWARE\\Velcor\\OemInfo\\BuildKey\\Substitute",
    L"SOFTWARE\\Velcor\\OemInfo\\BuildKey\\TermsInfo",
    L"SOFTWARE\\Velcor\\Allyframe\\AppInfo\\Substitute",
    L"SOFTWARE\\Velcor\\Allyframe\\AppInfo\\Substitute\\QueryParams",
    L"SOFTWARE\\Velcor\\DomeLink\\AppInfo\\Substitute",
    L"SOFTWARE\\Velcor\\QPT\\AppInfo\\Substitute",
    L"SOFTWARE\\Velcor\\QPT\\Pellix",
    L"SOFTWARE\\Velcor\\DIVODA\\Backup\\Default",
    L"SOFTWARE\\Velcor\\Volatile\\KVX\\QueryParams",
    L"SOFTWARE\\Velcor\\Volatile\\KVX\\Substitute",
    L"SOFTWARE\\Velcor\\Volatile\\KVX\\Substitute\\QueryParams",
    L"SOFTWARE\\Velcor\\Scanvera\\InstallSettings\\Substitute",
};

inline constexpr wchar_t kStartCulture[] = L"en-US";

// The product that has a subscription besides kProduct. The enrollment module passes it over.
inline constexpr wchar_t kSecondProduct[] = L"WKJ";

struct InstalledSuite {
    InstalledSuite();

    // Puts the registry and the subscriptions back to kStartCulture, and forgets the look-up. What the stand-ins have
    // recorded stays.
    void resetCulture();
    // The same, for a machine that starts in another culture.
    void resetCulture(const LookupCulture& culture);

    // Answers with fr-FR until it is told otherwise.
    LookupService lookup;
    SubscriptionManager subscriptions;
    Platform platform;
    UpdateUtility utility;
};

} // namespace Standin
