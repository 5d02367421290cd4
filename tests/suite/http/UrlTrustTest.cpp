#include "suite/http/UrlTrust.h"

#include "tests/support/LogCapture.h"

#include <BuildSettings.h>
#include <gmock/gmock.h>

using namespace testing;

namespace {

TEST(UrlTrust, AcceptsCustomProtocolsAndHttpsWithinATrustedDomain)
{
    const std::wstring domain = BuildSettings::kTrustedDomains.back();
    std::wstring upperCase = domain;
    CharUpperW(upperCase.data());

    const std::tuple<std::wstring, bool, const wchar_t*> cases[] = {
        {L"TORV:x", true, L"Custom Protocol - trusted - "},
        {L"about:blank", true, L"Custom Protocol - trusted - "},
        {L"https://" + domain, true, L"domain trusted - "},
        {L"https://WWW." + upperCase + L":8443/page.asp?x=1", true, L"domain trusted - "},
        {L"http://" + domain + L"/", false, L"Protocol not ssl - don't trust - "},
        {L"https://not" + domain + L"/", false, L"domain not trusted - don't trust - "},
        {L"https://" + domain + L".other.test/", false, L"domain not trusted - don't trust - "},
        {L"https://other.test/." + domain, false, L"domain not trusted - don't trust - "},
        {L"https://" + domain + L"@other.test/", false, L"domain not trusted - don't trust - "},
        {L"https://" + domain + L"%2F@other.test/", false, L"domain not trusted - don't trust - "},
    };
    for (const auto& [url, trusted, line] : cases) {
        const Testing::LogCapture log;
        EXPECT_EQ(IsUrlTrusted(url.c_str()), trusted) << url;
        EXPECT_THAT(log.texts(), ElementsAre(line + url));
    }

    for (const std::wstring& url : {std::wstring(L"about:"), std::wstring(L"torv"), std::wstring(),
                                    L"https://" + std::wstring(300, L'a') + L'.' + domain})
        EXPECT_FALSE(IsUrlTrusted(url.c_str())) << url;
    EXPECT_FALSE(IsUrlTrusted(nullptr));
}

} // namespace
