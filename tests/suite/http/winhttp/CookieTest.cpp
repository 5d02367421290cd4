#include "suite/http/winhttp/CookieCollection.h"

#include "standins/machine/Registry.h"
#include "suite/http/winhttp/QvHttpH.h"
#include "suite/http/winhttp/RequestCookies.h"
#include "suite/registry/SecureRegistry.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/suite/http/winhttp/RealWinHttp.h"

using namespace testing;
using namespace Testing;

namespace {

const std::wstring kHive = L"Software\\Velcor\\KVX\\CookieHive\\http_tests.exe";
constexpr wchar_t kUrl[] = L"https://shop.test/";

std::vector<std::wstring> TakeAll(cookieCollection& cookies)
{
    std::vector<std::wstring> texts;
    for (std::wstring url, text; cookies.getCookieStr(url, text);)
        texts.push_back(text);
    return texts;
}

std::wstring StoredText(const std::wstring& key, const wchar_t* name)
{
    std::wstring text = L"unreadable";
    SecureRegReadText(HKEY_LOCAL_MACHINE, key.c_str(), name, text, kSecureRegTextBytes, kSecureRegScrambled);
    return text;
}

TEST(CookieCollection, KeepsEachPairOfACookieThatHasADomainAPathAndAnExpiry)
{
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"a=1&b=x=y&junk; Path=/p; Secure; EXPIRES=soon;Domain=shop.test",
         {L"a=1; expires=soon; domain=shop.test; path=/p", L"b=x=y; expires=soon; domain=shop.test; path=/p"}},
        {L"a=1&a=2; domain=d; path=/; expires=e", {L"a=2; expires=e; domain=d; path=/"}},
        {L"a=1; domain=d; expires=e; path=" + std::wstring(2000, L'p'),
         {L"a=1; expires=e; domain=d; path=" + std::wstring(1023, L'p')}},
        {L"a=1; domain=d; path=/", {}},
        {L"domain=d; path=/; expires=e", {}},
        {L"a=1; domain=d\\0; path=/; expires=e", {}},
        {L"", {}},
    };
    for (const auto& [header, expected] : cases) {
        cookieCollection cookies(kHive);
        cookies.AddCookie(kUrl, header);
        EXPECT_EQ(TakeAll(cookies), expected) << header;
    }
}

TEST(CookieCollection, DropsOnlyDatesOfTheExactFormThatHavePassed)
{
    const SYSTEMTIME now = {2024, 3, 6, 2, 12, 5, 9, 0};
    const std::pair<const wchar_t*, bool> cases[] = {
        {L"Sat, 02-Mar-2024 12:05:08 GMT", false}, {L"Sun, 31-DEC-2023 23:59:59 GMT", false},
        {L"Thu, 29-feb-2024 13:00:00 GMT", false}, {L"Sat, 02-Mar-2024 12:05:09 GMT", true},
        {L"Mon, 01-Apr-2024 00:00:00 GMT", true},  {L"Thu, 01 Jan 1970 00:00:00 GMT", true},
        {L"Thu, 01-Jan-70 00:00:00 GMT", true},    {L"Thu, 01-Jxn-1970 00:00:00 GMT", true},
        {L"Thu, 01-Jan-1970 00:00:00 UTC", true},
    };
    for (const auto& [expires, kept] : cases) {
        cookieCollection cookies(kHive);
        cookies.AddCookie(kUrl, std::wstring(L"a=1; domain=d; path=/; expires=") + expires);
        cookies.RemoveExpiredCookies(now);
        EXPECT_EQ(TakeAll(cookies).size(), kept) << expires;
    }
}

TEST(CookieRegistry, HoldsTheCurrentCookiesScrambledAndNumberedByDomain)
{
    const std::wstring longValue(3000, L'v');
    updateCookieInfoRegistry(kUrl, L"a=old&b=; domain=shop.test; path=/; expires=never", kHive);
    updateCookieInfoRegistry(kUrl, L"gone=1&c=" + longValue + L"; domain=other.test; path=/; expires=never", kHive);
    updateCookieInfoRegistry(kUrl, L"a=new; domain=shop.test; path=/p; expires=later", kHive);
    updateCookieInfoRegistry(kUrl, L"gone=; domain=other.test; path=/; expires=Thu, 01-Jan-1970 00:00:01 GMT", kHive);

    const std::wstring shop = kHive + L"\\system@shop.test";
    DWORD count = 0;
    SecureRegReadNumber(HKEY_LOCAL_MACHINE, shop.c_str(), L"count", count, kSecureRegScrambled);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(StoredText(shop + L"\\0", L"cookie_str"), L"a=***&b=***");
    const std::pair<const wchar_t*, const wchar_t*> values[] = {
        {L"domain", L"shop.test"}, {L"path", L"/p"}, {L"expires", L"later"},    {L"name", L"a"},
        {L"value", L"new"},        {L"url", kUrl},   {L"cookie_str", L"a=***"},
    };
    for (const auto& [name, text] : values)
        EXPECT_EQ(StoredText(shop + L"\\1", name), text);

    Standin::SetText(shop + L"\\7", L"name", L"half-written");
    cookieCollection cookies(kHive);
    cookies.read();
    EXPECT_THAT(TakeAll(cookies), UnorderedElementsAre(L"b=; expires=never; domain=shop.test; path=/",
                                                       L"a=new; expires=later; domain=shop.test; path=/p",
                                                       StartsWith(L"c=" + longValue + L";")));
}

TEST(CookieConf, GivesEachProgramItsOwnHive)
{
    cookieConf conf;
    conf.Init();
    EXPECT_THAT(conf, FieldsAre(true, false, L"http_tests.exe", kHive));
    EXPECT_EQ(cookieConf::HiveFor(L"roruvova.exe"), L"Software\\Velcor\\KVX\\Update\\CookieHive");
}

// WinINet's store outlives a test, so each test has a path of its own.
class CookieRoundTrip : public WinHttpFixture {
protected:
    struct SystemClient : CQvHttpH {
        void BeginSend() override
        {
            CQvHttpH::BeginSend();
            cookies_.runningAsSystem = true;
        }
    };

    DWORD getAsSystem(const std::wstring& address)
    {
        return MakeQvHttpRef<SystemClient>()->SendRequest(address.c_str(), nullptr, nullptr, {},
                                                          response.ReleaseAndGetAddressOf());
    }
};

TEST_F(CookieRoundTrip, BringsCookiesBackToTheirOwnServerOnly)
{
    // Over plain http, where a redirect may lead to another server of the same scheme.
    fetch({.headers = {{"Set-Cookie", "one=biscuit; path=/jar"}, {"Set-Cookie", "two=wafer; path=/jar"}}},
          url(L"/jar/in", Listener::Plain));
    EXPECT_EQ(lastHeader("Cookie"), "none");

    service.clearRequests();
    service.script(HttpReply::Redirect(narrowUrl(L"/jar/away", Listener::Plain).replace(7, 9, "127.0.0.1")));
    fetch({}, url(L"/jar/out", Listener::Plain));
    EXPECT_THAT(service.requests().at(0).headers,
                AllOf(Contains(Key("Cookie")).Times(1),
                      Contains(Pair("Cookie", AnyOf("one=biscuit; two=wafer", "two=wafer; one=biscuit")))));
    EXPECT_EQ(lastHeader("Cookie"), "none");
    EXPECT_FALSE(log.mentions(L"biscuit") || log.mentions(L"wafer"));
}

TEST_F(CookieRoundTrip, GoesThroughTheRegistryWhenWinInetRefusesASystemProcess)
{
    // WinINet wants a dot in a cookie's domain.
    const std::wstring folder = url(L"/tin/", Listener::Plain).replace(7, 9, L"127.0.0.1");
    service.script(
        {.headers = {{"Set-Cookie", "id=biscuit; domain=127.0.0.1; path=/tin; expires=Fri, 01-Jan-2100 00:00:00 GMT"}}},
        2);
    winHttp.setCookie = [](auto...) { return FailWith(ERROR_INVALID_OPERATION); };
    ASSERT_EQ(get(folder + L"in"), 0u);
    EXPECT_FALSE(Standin::KeyExists(kHive));
    ASSERT_EQ(getAsSystem(folder + L"in"), 0u);
    EXPECT_EQ(StoredText(kHive + L"\\system@127.0.0.1\\0", L"value"), L"biscuit");

    winHttp.setCookie = RealWinHttp().setCookie;
    service.script({});
    ASSERT_EQ(getAsSystem(folder + L"out"), 0u);
    EXPECT_EQ(lastHeader("Cookie"), "id=biscuit");
    EXPECT_FALSE(Standin::KeyExists(kHive));

    EXPECT_THAT(log.texts(), IsSupersetOf({L"Not Win8 -- InternetSetCookie() error 4317",
                                           L"Win8 -- InternetSetCookie() error 4317 -- Ignoring",
                                           L"Process http_tests.exe is running in SYSTEM in win8"}));
    EXPECT_FALSE(log.mentions(L"biscuit"));
}

} // namespace
