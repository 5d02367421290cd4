#include "suite/http/HttpTarget.h"
#include "suite/http/QvHttpSwitches.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/support/AllocationFailure.h"

using namespace testing;
using namespace Testing;

namespace {

constexpr wchar_t kSecretHeaders[] = L"AppKey: open-sesame\r\nAccept: application/json\r\n";

class SendRequest : public BothTransportsFixture {};
ON_BOTH_TRANSPORTS(SendRequest);

TEST_P(SendRequest, SendsTheHeadersAndTheQueryAsTheyAre)
{
    service.script({.body = "hello"});
    ASSERT_EQ(get(url(L"/a%20b/page?x=1%262&y=%0D%0A%C3%A9%2B%25"), kSecretHeaders), 0u);

    EXPECT_EQ(ReadBody(*response.Get()), "hello");
    EXPECT_THAT(targets(), ElementsAre("/a%20b/page?x=1%262&y=%0D%0A%C3%A9%2B%25"));
    EXPECT_EQ(service.requests().at(0).method, "GET");
    EXPECT_EQ(lastHeader("AppKey"), "open-sesame");
    EXPECT_EQ(lastHeader("Accept"), "application/json");
    EXPECT_EQ(lastHeader("User-Agent"), GetParam() ? "QvHttpH" : "QvHttp");
    EXPECT_FALSE(log.mentions(L"open-sesame"));
    EXPECT_THAT(log.entries(), Contains(FieldsAre(LOG_NORMAL, pick(L"include\\QvHttp3", L"include\\QvHttpH"),
                                                  pick(L"CQvHttp::_Init", L"CQvHttpH::_Init"),
                                                  pick(L"InternetConnect succeeded on FIRST try",
                                                       L"WinHttpConnect succeeded on FIRST try"))));
}

TEST_P(SendRequest, ReadsEveryFormOfBody)
{
    std::string body;
    for (int i = 0; body.size() < 50'000; ++i)
        body += std::to_string(i) + '\0';

    for (const Delivery delivery : {Delivery::Plain, Delivery::Chunked, Delivery::UntilClose}) {
        SCOPED_TRACE(static_cast<int>(delivery));
        EXPECT_TRUE(fetch({.body = body, .delivery = delivery}) == body);
    }

    // WinINet always decodes; WinHTTP only in its later versions.
    const bool decoded = fetch({.body = body, .delivery = Delivery::Gzip}) == body;
    EXPECT_TRUE(decoded || GetParam());
    EXPECT_EQ(lastHeader("Accept-Encoding"), decoded ? "gzip, deflate" : "none");
}

TEST_P(SendRequest, TakesOtherStatusesForErrors)
{
    for (const int status : {204, 206, 304, 403, 404, 500}) {
        SCOPED_TRACE(status);
        service.script({.status = status, .headers = {{"Location", "/elsewhere"}}, .body = ""});
        EXPECT_EQ(get(), kInvalidServerResponse);
    }
    EXPECT_THAT(targets(), AllOf(SizeIs(6), Each("/page")));
    EXPECT_THAT(log.texts(LOG_ERROR), IsSupersetOf({pick(L"HttpQueryInfo", L"WinHttpQueryHeaders") + L" dwStatus 404",
                                                    std::wstring(L"SendRequest returning error 12152")}));
}

TEST_P(SendRequest, HandsOn401OnlyOverWinInet)
{
    service.script({.status = 401, .body = "who?"});
    ASSERT_EQ(get(), GetParam() ? kInvalidServerResponse : 0u);
    if (GetParam())
        return;

    DWORD status = 0;
    EXPECT_EQ(response->GetHTTPStatus(&status), 0u);
    EXPECT_EQ(status, 401u);
    EXPECT_EQ(ReadBody(*response.Get()), "who?");
}

TEST_P(SendRequest, SendsNothingToAServerItCannotTrust)
{
    service.scriptAlways({});
    EXPECT_NE(get(url(L"/page", Listener::Untrusted), kSecretHeaders), 0u);
    // The certificate is for "localhost" only.
    EXPECT_NE(get(url().replace(8, 9, L"127.0.0.1"), kSecretHeaders), 0u);
    EXPECT_THAT(targets(), IsEmpty());
}

TEST_P(SendRequest, RefusesBadArgumentsAndUrls)
{
    EXPECT_EQ(QvHttpSendRequest(nullptr, nullptr, response.GetAddressOf()), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(QvHttpSendRequest(url().c_str(), nullptr, nullptr), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(get(L""), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_THAT(log.texts(), IsEmpty());

    EXPECT_EQ(get(url().replace(0, 5, L"ftp")), kUnknownScheme);
    EXPECT_NE(get(L"no url"), 0u);
    EXPECT_NE(get(L"https:///page"), 0u);
    EXPECT_EQ(get(L"https://" + std::wstring(256, L'h') + L"/"), kInvalidUrl);
    EXPECT_EQ(get(url(L"/?" + std::wstring(2046, L'p'))), kInvalidUrl);
    EXPECT_EQ(get(url(L"/" + std::wstring(2000, L'p')).insert(8, std::wstring(70, L'u') + L'@')), kInvalidUrl);
    EXPECT_THAT(targets(), IsEmpty());

    fetch({}, url(L"/?" + std::wstring(2045, L'p')));
    EXPECT_THAT(targets(), ElementsAre(SizeIs(2047)));
}

TEST_P(SendRequest, SaysSoAndSendsNothingWithoutMemoryForItsHeaders)
{
    const std::wstring address = url();
    DWORD error = ERROR_SUCCESS;
    EXPECT_TRUE(FailAllocation(1, Threads::Calling, [&] {
        error = QvHttpSendRequest(address.c_str(), kSecretHeaders, response.ReleaseAndGetAddressOf());
    }));
    EXPECT_EQ(error, DWORD{ERROR_OUTOFMEMORY});
    EXPECT_THAT(targets(), IsEmpty());
    EXPECT_THAT(log.entries(), Contains(FieldsAre(LOG_ERROR, pick(L"include\\QvHttp3", L"include\\QvHttpH"),
                                                  L"QvHttpTSendRequest", L"Failed allocate lpszHTTPHeader buffer")));
}

TEST_P(SendRequest, FollowsAbsoluteAndRelativeRedirectsWithItsHeaders)
{
    service.script(HttpReply::Redirect(narrowUrl(L"/a/b/one?x=%26"), 301));
    service.script(HttpReply::Redirect("../two?y=a%2Fb%20c"));
    service.script(HttpReply::Redirect("/three?from=a:b#part"));
    service.script({.body = "there"});

    ASSERT_EQ(get(url(), kSecretHeaders), 0u);
    EXPECT_EQ(ReadBody(*response.Get()), "there");
    EXPECT_THAT(targets(), ElementsAre("/page", "/a/b/one?x=%26", "/a/two?y=a%2Fb%20c", "/three?from=a:b"));
    EXPECT_EQ(lastHeader("AppKey"), "open-sesame");
}

TEST_P(SendRequest, FollowsEveryKindOfRedirectWithItsHeaders)
{
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        service.clearRequests();
        service.script(HttpReply::Redirect("/moved", status));
        service.script({.body = "here"});
        ASSERT_EQ(get(url(), kSecretHeaders), 0u);
        EXPECT_EQ(ReadBody(*response.Get()), "here");
        EXPECT_THAT(targets(), ElementsAre("/page", "/moved"));
        EXPECT_EQ(lastHeader("AppKey"), "open-sesame");
    }
}

TEST_P(SendRequest, LeavesItsHeadersBehindOnceARedirectLeavesTheServer)
{
    const std::string start = narrowUrl(L"/page", Listener::Plain);
    // From the other scheme there is no way back to plain http.
    const std::pair<std::string, std::string> cases[] = {
        {narrowUrl(L"/other-scheme"), narrowUrl(L"/page")},
        {narrowUrl(L"/other-port", Listener::Proxy), start},
        {narrowUrl(L"/other-host", Listener::Plain).replace(7, 9, "127.0.0.1"), start},
    };
    for (const auto& [elsewhere, back] : cases) {
        SCOPED_TRACE(elsewhere);
        service.clearRequests();
        service.script(HttpReply::Redirect(elsewhere));
        service.script(HttpReply::Redirect(back));
        service.script({});
        ASSERT_EQ(get(url(L"/page", Listener::Plain), kSecretHeaders), 0u);

        std::vector<bool> hadKey;
        for (const auto& request : service.requests())
            hadKey.push_back(request.header("AppKey").has_value());
        EXPECT_THAT(hadKey, ElementsAre(true, false, false));
    }
}

TEST_P(SendRequest, RefusesARedirectFromHttpsToHttp)
{
    const std::string plain = narrowUrl(L"/plain", Listener::Plain);
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        service.script(HttpReply::Redirect(plain, status));
        EXPECT_EQ(get(url(), kSecretHeaders), kHttpsToHttp);
    }
    // The step that left plain http can't be taken back.
    service.script(HttpReply::Redirect(narrowUrl(L"/secure")));
    service.script(HttpReply::Redirect(plain));
    EXPECT_EQ(get(url(L"/page", Listener::Plain)), kHttpsToHttp);

    std::vector<Listener> listeners;
    for (const Standin::SeenRequest& request : service.requests())
        listeners.push_back(request.listener);
    EXPECT_THAT(listeners, ElementsAre(Listener::Secure, Listener::Secure, Listener::Secure, Listener::Secure,
                                       Listener::Secure, Listener::Plain, Listener::Secure));
    // Refused, not failed: the WinINet client sends no second time.
    EXPECT_FALSE(log.mentions(L"Calling _Init attempt"));
    EXPECT_THAT(log.texts(LOG_ERROR),
                IsSupersetOf({L"redirect from https to http refused " + url(L"/plain", Listener::Plain),
                              std::wstring(L"_Init returned error 12040")}));
}

TEST_P(SendRequest, FollowsTenRedirectsOfAnyKindAndNoMore)
{
    for (const int status : {301, 302, 303, 307, 308})
        service.script(HttpReply::Redirect("/again", status), 2);
    EXPECT_EQ(fetch({.body = "at last"}), "at last");

    service.clearRequests();
    service.scriptAlways(HttpReply::Redirect("/again", 308));
    EXPECT_EQ(get(), kRedirectFailed);
    EXPECT_THAT(targets(), SizeIs(11));
}

TEST_P(SendRequest, StopsAtARedirectThatLeadsNowhere)
{
    const std::pair<HttpReply, DWORD> cases[] = {
        {{.status = 301, .body = ""}, kHeaderNotFound},
        {HttpReply::Redirect("file:///C:/Windows/win.ini"), kUnknownScheme},
        {HttpReply::Redirect(std::string(1046, 'p')), kInvalidUrl},
        {HttpReply::Redirect(std::string(1400, 'p')), kInvalidUrl},
    };
    const std::wstring folder = L"/" + std::wstring(1000, L'f') + L"/";
    for (const auto& [reply, error] : cases) {
        service.script(reply);
        EXPECT_EQ(get(url(folder)), error);
    }
    EXPECT_THAT(targets(), SizeIs(4));
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"_GetRedirectedUrl returned error 12150"));
}

TEST_P(SendRequest, RefusesUntrustedAspPagesOnlyWhileTheSwitchIsOn)
{
    service.scriptAlways({});
    EXPECT_EQ(get(url(L"/page.asp")), 0u);

    SetAspTrustSwitch(true);
    for (const wchar_t* path : {L"/page.asp", L"/page.asp?x=1", L"/page.asp#top", L"/page%2Easp"})
        EXPECT_EQ(get(url(path)), DWORD{ERROR_ACCESS_DENIED}) << path;
    EXPECT_EQ(get(url(L"/page.aspx?x=.asp")), 0u);
    service.script(HttpReply::Redirect("/next.asp"));
    EXPECT_EQ(get(), DWORD{ERROR_ACCESS_DENIED});

    EXPECT_THAT(targets(), ElementsAre("/page.asp", "/page.aspx?x=.asp", "/page"));
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"url is asp and not trusted " + url(L"/next.asp")));
}

TEST_P(SendRequest, LetsNoAspPageThroughForWantOfMemory)
{
    SetAspTrustSwitch(true);
    const std::wstring address = url(L"/page.asp");
    DWORD error = ERROR_SUCCESS;
    const auto send = [&] { error = QvHttpSendRequest(address.c_str(), nullptr, response.ReleaseAndGetAddressOf()); };
    for (int number = 1; FailAllocation(number, Threads::Calling, send); ++number)
        EXPECT_THAT(error, AnyOf(DWORD{ERROR_OUTOFMEMORY}, DWORD{ERROR_ACCESS_DENIED})) << number;

    EXPECT_THAT(targets(), IsEmpty());
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"_wcsdup returned error 14"));
}

// The examples of RFC 3986, section 5.4.
TEST(ResolveLocation, ResolvesReferencesAsTheStandardDoes)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"g:h", L"g:h"},
        {L"g", L"http://a/b/c/g"},
        {L"./g", L"http://a/b/c/g"},
        {L"/g", L"http://a/g"},
        {L"//g", L"http://g"},
        {L"?y", L"http://a/b/c/d;p?y"},
        {L"", L"http://a/b/c/d;p?q"},
        {L"../", L"http://a/b/"},
        {L"./../g", L"http://a/b/g"},
        {L"../../../../g", L"http://a/g"},
        {L"g?y/../x", L"http://a/b/c/g?y/../x"},
    };
    for (const auto& [location, expected] : cases)
        EXPECT_EQ(ResolveLocation(L"http://a/b/c/d;p?q", location), expected);
    EXPECT_EQ(ResolveLocation(L"https://a:1?q=/", L"g"), L"https://a:1/g");
}

class WinInetRetry : public HttpFixture {};

TEST_F(WinInetRetry, SendsThreeTimesAndThenGivesTheLastError)
{
    service.scriptAlways({.delivery = Delivery::Dropped});
    const DWORD error = get();
    ASSERT_NE(error, 0u);
    EXPECT_THAT(targets(), SizeIs(3));

    EXPECT_THAT(log.texts(LOG_NORMAL),
                IsSupersetOf({L"Calling _Init attempt: 0", L"Calling _Init attempt: 1", L"Calling _Init attempt: 2"}));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"::InternetOpen returned error " + std::to_wstring(error) + L" for agent QvHttp",
                            L"_Init returned error " + std::to_wstring(error)));
}

TEST_F(WinInetRetry, SucceedsOnALaterTryWithANewSession)
{
    service.script({.delivery = Delivery::Dropped}, 2);
    service.script({.body = "third time"});
    ASSERT_EQ(get(url(), kSecretHeaders), 0u);

    EXPECT_EQ(ReadBody(*response.Get()), "third time");
    EXPECT_EQ(lastHeader("AppKey"), "open-sesame");
    EXPECT_THAT(log.texts(), Contains(L"InternetConnect succeeded on THIRD try"));
    EXPECT_FALSE(log.mentions(L"Found cache"));
}

} // namespace
