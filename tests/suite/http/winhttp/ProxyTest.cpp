#include "foundation/win/ScopeExit.h"
#include "standins/machine/Registry.h"
#include "suite/http/winhttp/QvHttpH.h"
#include "suite/registry/SecureRegistry.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/suite/http/winhttp/RealWinHttp.h"
#include "tests/suite/http/winhttp/RequestProxyShim.h"

using namespace testing;
using namespace Testing;
using Standin::SetText;

namespace {

constexpr wchar_t kSuiteKey[] = L"SOFTWARE\\Velcor\\KVX\\Update\\WinHTTP";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Velcor\\KVX\\Settings";
constexpr wchar_t kInternetSettingsKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// Nothing listens on port 1.
constexpr wchar_t kDeadProxy[] = L"127.0.0.1:1";

class Proxy : public WinHttpFixture {
protected:
    Proxy()
    {
        InstallRequestProxyShim();
        service.scriptAlways({.body = "through"});
        lookUps.clear();
        lookUpError = ERROR_SUCCESS;

        // The real look-up would ask the network.
        winHttp.getProxyForUrl = [](HINTERNET, const wchar_t*, WINHTTP_AUTOPROXY_OPTIONS* options,
                                    WINHTTP_PROXY_INFO* info) {
            lookUps.emplace_back(options->dwFlags, options->dwAutoDetectFlags,
                                 options->lpszAutoConfigUrl ? options->lpszAutoConfigUrl : L"none");
            if (lookUpError)
                return FailWith(lookUpError);
            *info = {WINHTTP_ACCESS_TYPE_NAMED_PROXY, globalText(liveProxy()), nullptr};
            return TRUE;
        };
    }

    // By address: Wine asks for no tunnel from a proxy that has the server's name.
    static std::wstring liveProxy() { return url(L"", Listener::Proxy).replace(0, 16, L"127.0.0.1"); }

    static wchar_t* globalText(const std::wstring& text)
    {
        return wcscpy(static_cast<wchar_t*>(GlobalAlloc(GMEM_FIXED, (text.size() + 1) * sizeof(wchar_t))),
                      text.c_str());
    }

    // Sends a GET, which must succeed either way.
    bool goesThroughProxy()
    {
        service.clearRequests();
        EXPECT_EQ(get(), 0u);
        EXPECT_EQ(response ? ReadBody(*response.Get()) : "", "through");
        response.Reset();
        return service.requests().at(0).listener == Listener::Proxy;
    }

    static inline std::vector<std::tuple<DWORD, DWORD, std::wstring>> lookUps;
    static inline DWORD lookUpError;
};

TEST_F(Proxy, UsesTheSuitesServerListAndItsBypassList)
{
    SetText(kSuiteKey, L"ProxyServerList", liveProxy());
    EXPECT_TRUE(goesThroughProxy());
    EXPECT_THAT(targets(), ElementsAre(narrowUrl(L"").substr(8), EndsWith("/page")));

    const std::wstring bypass = std::wstring(200, L'a') + L';' + std::wstring(200, L'b') + L";localhost";
    SetText(kSuiteKey, L"ProxyBypassList", bypass);
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_THAT(log.texts(), Contains(L"Proxy info: ProxyBypass = " + bypass));
    EXPECT_TRUE(proxyDiscoveryOn);
}

TEST_F(Proxy, PrefersTheSuitesScriptThenThatOfWindowsToTheServerList)
{
    SetText(kSuiteKey, L"ProxyServerList", kDeadProxy);
    SecureRegWriteText(HKEY_CURRENT_USER, kInternetSettingsKey, L"AutoConfigURL", L"http://localhost/windows.pac");
    const Faltrix::ScopeExit undo(
        [] { SecureRegDeleteValue(HKEY_CURRENT_USER, kInternetSettingsKey, L"AutoConfigURL"); });

    EXPECT_TRUE(goesThroughProxy());
    SetText(kSuiteKey, L"AutoConfigUrl", L"http://localhost/suite.pac");
    EXPECT_TRUE(goesThroughProxy());

    lookUpError = ERROR_WINHTTP_UNABLE_TO_DOWNLOAD_SCRIPT;
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_THAT(lookUps, ElementsAre(FieldsAre(2, 0, L"http://localhost/windows.pac"),
                                     FieldsAre(2, 0, L"http://localhost/suite.pac"), _));
    EXPECT_THAT(log.texts(LOG_INFORMATION), Contains(L"HandleProxy returned error 12167"));
}

TEST_F(Proxy, FallsBackOnTheUsersInternetSettings)
{
    Standin::SetNumber(kSettingsKey, L"APCheck", 1);
    winHttp.getIEProxyConfigForCurrentUser = [](WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config) {
        *config = {FALSE, globalText(L"unused"), globalText(liveProxy()), globalText(L"intranet")};
        return TRUE;
    };
    EXPECT_TRUE(goesThroughProxy());
    EXPECT_THAT(lookUps, IsEmpty());
}

TEST_F(Proxy, DetectsAutomaticallyOnlyWhileAllowed)
{
    Standin::SetNumber(kSettingsKey, L"APCheck", 1);
    EXPECT_TRUE(goesThroughProxy());

    lookUpError = ERROR_WINHTTP_AUTODETECTION_FAILED;
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_EQ(Standin::GetValue(kSettingsKey, L"APCheck"), std::nullopt);
    EXPECT_FALSE(proxyDiscoveryOn);

    proxyDiscoveryOn = TRUE;
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_FALSE(proxyDiscoveryOn);
    EXPECT_THAT(lookUps, AllOf(SizeIs(2), Each(FieldsAre(1, 3, L"none"))));
}

TEST_F(Proxy, GivesDiscoveryUpOnceASendHasWorkedOnlyWithoutTheProxy)
{
    SetText(kSuiteKey, L"ProxyServerList", kDeadProxy);
    EXPECT_EQ(get(L"https://localhost:1/"), DWORD{ERROR_WINHTTP_CANNOT_CONNECT});
    EXPECT_TRUE(log.mentions(L"WinHttpSendRequest with prev proxy returned error 12029"));

    EXPECT_FALSE(goesThroughProxy());
    EXPECT_TRUE(log.mentions(L"WinHttpSendRequest succeeded without proxy"));

    log.clear();
    SetText(kSuiteKey, L"ProxyServerList", liveProxy());
    EXPECT_FALSE(goesThroughProxy());
    EXPECT_EQ(get(L"https://localhost:1/"), DWORD{ERROR_WINHTTP_CANNOT_CONNECT});
    EXPECT_FALSE(log.mentions(L"entering HandleProxy"));
    EXPECT_TRUE(log.mentions(L"WinHttpSendRequest returned error 12029 and we did not use proxy"));
}

} // namespace
