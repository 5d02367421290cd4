#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "suite/http/winhttp/QvHttpH.h"
#include "suite/http/winhttp/QvHttpRequestData.h"
#include "suite/registry/SecureRegistry.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/suite/http/winhttp/RealWinHttp.h"

#include <BuildSettings.h>

#include <map>
#include <tuple>

using namespace testing;
using namespace Testing;
using namespace std::string_literals;

namespace {

class WinHttpClient : public WinHttpFixture {
protected:
    DWORD post(std::vector<std::wstring> items, const std::wstring& address = url())
    {
        const CQvHttpRequestData data(std::move(items));
        return QvHttpTSendRequest<CQvHttpH>(address.c_str(), L"AppKey: k\r\n", &data,
                                            response.ReleaseAndGetAddressOf());
    }

    // Notes the numeric options from now on, and claims to have set those that this WinHTTP lacks.
    static void recordOptions()
    {
        options.clear();
        winHttp.setOption = [](HINTERNET handle, DWORD option, void* value, DWORD bytes) -> BOOL {
            options[option] = *static_cast<DWORD*>(value);
            RealWinHttp().setOption(handle, option, value, bytes);
            return TRUE;
        };
    }

    // The protocols that a send over a system of that code sets, 0 for none.
    DWORD protocolsOn(DWORD system, Listener listener = Listener::Secure)
    {
        recordOptions();
        MakeQvHttpRef<CQvHttpH>(static_cast<Faltrix::OSVersionCode>(system))
            ->SendRequest(url(L"/", listener).c_str(), nullptr, nullptr, {}, response.ReleaseAndGetAddressOf());
        QvHttpCloseCachedSessions();
        return options[WINHTTP_OPTION_SECURE_PROTOCOLS];
    }

    static void store(const wchar_t* system, DWORD flags, DWORD protocols)
    {
        const std::wstring key = L"SOFTWARE\\Velcor\\KVX\\WinHTTPSecureProtocol\\"s + system;
        Standin::Check(SecureRegWriteNumber(HKEY_LOCAL_MACHINE, key.c_str(), L"Option", protocols, flags), key);
    }

    static inline std::map<DWORD, DWORD> options;
};

TEST_F(WinHttpClient, PostsAFormWithItsTerminator)
{
    service.scriptAlways({.body = "thanks"});
    ASSERT_EQ(post({L"name=Ann Lee", L"n=2"}), 0u);
    EXPECT_EQ(ReadBody(*response.Get()), "thanks");
    EXPECT_EQ(lastHeader("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(lastHeader("AppKey"), "k");
    ASSERT_EQ(post({}), 0u);

    EXPECT_EQ(post({L"a=<<<<<<<<<<"}), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"failed in call to InternetCanonicalizeUrl"));
    EXPECT_THAT(service.requests(),
                ElementsAre(FieldsAre(_, "POST", _, _, "name=Ann%20Lee&n=2\0"s, _), FieldsAre(_, "POST", _, _, "", _)));
}

TEST_F(WinHttpClient, PostsAgainOnlyToTheSameServer)
{
    service.script(HttpReply::Redirect("/moved"));
    service.script(HttpReply::Redirect(narrowUrl(L"/away")));
    service.script({});
    ASSERT_EQ(post({L"pin=1234"}, url(L"/page", Listener::Plain)), 0u);
    EXPECT_THAT(service.requests(), ElementsAre(_, FieldsAre(Listener::Plain, "POST", "/moved", _, "pin=1234\0"s, _),
                                                FieldsAre(Listener::Secure, "GET", "/away", _, "", _)));

    // Nor, from https, to a server over plain http.
    service.clearRequests();
    service.script(HttpReply::Redirect("/moved"));
    service.script(HttpReply::Redirect(narrowUrl(L"/away", Listener::Plain)));
    EXPECT_EQ(post({L"pin=1234"}), kHttpsToHttp);
    EXPECT_THAT(service.requests(), ElementsAre(_, FieldsAre(Listener::Secure, "POST", "/moved", _, "pin=1234\0"s, _)));
}

TEST_F(WinHttpClient, FetchesWhatA303PointsToAndPostsAgainOnA307Or308)
{
    const std::tuple<int, std::string, std::string> cases[] = {
        {303, "GET", ""}, {307, "POST", "pin=1234\0"s}, {308, "POST", "pin=1234\0"s}};
    for (const auto& [status, method, body] : cases) {
        SCOPED_TRACE(status);
        service.clearRequests();
        service.script(HttpReply::Redirect("/moved", status));
        service.script({});
        ASSERT_EQ(post({L"pin=1234"}), 0u);
        EXPECT_THAT(service.requests(), ElementsAre(FieldsAre(_, "POST", "/page", _, "pin=1234\0"s, _),
                                                    FieldsAre(_, method, "/moved", _, body, _)));
        EXPECT_EQ(lastHeader("AppKey"), "k");
    }
}

TEST_F(WinHttpClient, KeepsTheStatusOfItsLatestAnswer)
{
    const QvHttpRef<CQvHttpH> client = MakeQvHttpRef<CQvHttpH>();
    const auto send = [&] {
        return client->SendRequest(url().c_str(), nullptr, nullptr, {}, response.ReleaseAndGetAddressOf());
    };
    EXPECT_EQ(client->LastStatus(), 0u);

    service.script(HttpReply::Redirect("/moved"));
    service.script({.status = 404, .body = ""});
    EXPECT_EQ(send(), kInvalidServerResponse);
    EXPECT_EQ(client->LastStatus(), 404u);

    service.script({.status = 301, .body = ""});
    EXPECT_EQ(send(), kHeaderNotFound);
    EXPECT_EQ(client->LastStatus(), 301u);

    service.script({});
    EXPECT_EQ(send(), 0u);
    EXPECT_EQ(client->LastStatus(), 200u);
}

TEST_F(WinHttpClient, OffersCompressionWhereWinHttpDecodesAndSetsItsTimeouts)
{
    recordOptions();
    fetch({});
    EXPECT_EQ(lastHeader("Accept-Encoding"), "gzip, deflate");
    EXPECT_THAT(options, IsSupersetOf({Pair(3, 120000), Pair(5, 120000), Pair(6, 120000), Pair(118, 3)}));
}

TEST_F(WinHttpClient, ChoosesItsProtocolsByTheSystemAndTheRegistry)
{
    store(L"0", kSecureRegScrambled, 0x800);
    store(L"10", kSecureRegPlain, 0x800);
    store(L"11", kSecureRegScrambled, 0x800);

    for (const auto& [system, protocols] : {std::pair(0u, 0u), {7, 0}, {8, 0xA80}, {9, 0xA80}, {10, 0}, {11, 0x800}})
        EXPECT_EQ(protocolsOn(system), protocols) << system;
    EXPECT_EQ(protocolsOn(11, Listener::Plain), 0u);
    EXPECT_THAT(log.texts(LOG_INFORMATION), Contains(L"We will override the default secure protocol. Option = 2688"));
}

TEST_F(WinHttpClient, OffersNoSslWhateverTheRegistryAsksFor)
{
    // SSL 2 = 0x8, SSL 3 = 0x20, TLS 1.0 = 0x80, 1.1 = 0x200, 1.2 = 0x800, 1.3 = 0x2000.
    const std::tuple<const wchar_t*, DWORD, DWORD> cases[] = {
        {L"7", 0x2A00, 0x2A00}, {L"11", 0x828, 0x800}, {L"10", 0xA8, 0x80}, {L"8", 0x20, 0xA80}, {L"9", 0x28, 0xA80},
    };
    for (const auto& [system, stored, offered] : cases) {
        SCOPED_TRACE(system);
        store(system, kSecureRegScrambled, stored);
        EXPECT_EQ(protocolsOn(std::stoul(system)), offered);
    }
    EXPECT_THAT(log.texts(LOG_INFORMATION), Contains(L"We will override the default secure protocol. Option = 2048"));
}

TEST_F(WinHttpClient, OffersTlsAloneWhenTheSystemRefusesTheChosenProtocols)
{
    static std::vector<DWORD> offered;
    static DWORD refused;
    // As a system does that doesn't know one of the protocols, TLS 1.3 (0x2000) on Windows 7 say.
    winHttp.setOption = [](HINTERNET handle, DWORD option, void* value, DWORD bytes) -> BOOL {
        if (option != WINHTTP_OPTION_SECURE_PROTOCOLS)
            return RealWinHttp().setOption(handle, option, value, bytes);
        const DWORD protocols = *static_cast<DWORD*>(value);
        offered.push_back(protocols);
        return (protocols & refused) != 0 ? FailWith(ERROR_INVALID_PARAMETER) : TRUE;
    };

    const struct {
        const wchar_t* system;
        std::optional<DWORD> stored;
        DWORD refused;
        std::vector<DWORD> offered;
        DWORD error;
    } cases[] = {
        {L"8", 0x2A00, 0x2000, {0x2A00, 0xA80}, 0},
        {L"9", 0x2A00, 0x2000, {0x2A00, 0xA80}, 0},
        {L"10", 0x2A00, 0x2000, {0x2A00, 0xA80}, 0},
        // Each way to open a session is refused in the same way.
        {L"8", 0x2A00, 0xFFFF, {0x2A00, 0xA80, 0x2A00, 0xA80, 0x2A00, 0xA80}, ERROR_INVALID_PARAMETER},
        {L"9", {}, 0xFFFF, {0xA80, 0xA80, 0xA80}, ERROR_INVALID_PARAMETER},
        // A later system's own choice has no SSL.
        {L"11", 0x2A00, 0xFFFF, {0x2A00}, 0},
        {L"12", 0x2A00, 0xFFFF, {0x2A00}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << PrintToString(c.system) << " " << c.refused);
        Standin::DeleteKey(L"SOFTWARE\\Velcor");
        if (c.stored)
            store(c.system, kSecureRegScrambled, *c.stored);
        offered.clear();
        refused = c.refused;
        service.clearRequests();
        log.clear();

        service.script({});
        EXPECT_EQ(MakeQvHttpRef<CQvHttpH>(static_cast<Faltrix::OSVersionCode>(std::stoul(c.system)))
                      ->SendRequest(url().c_str(), nullptr, nullptr, {}, response.ReleaseAndGetAddressOf()),
                  c.error);
        QvHttpCloseCachedSessions();
        service.clearScript();

        EXPECT_EQ(offered, c.offered);
        EXPECT_THAT(service.requests(), SizeIs(c.error ? 0 : 1));
        EXPECT_THAT(log.texts(LOG_ERROR),
                    Contains(L"failed in WinHttpSetOption for WINHTTP_OPTION_SECURE_PROTOCOLS with error 87"));
        if (c.error) {
            EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"::WinHttpOpen returned error 87 for agent QvHttpH"));
        }
    }
}

TEST_F(WinHttpClient, TriesThreeWaysToOpenASession)
{
    static std::vector<std::pair<DWORD, std::wstring>> opened;
    static size_t failures;
    winHttp.open = [](const wchar_t* agent, DWORD access, const wchar_t*, const wchar_t* bypass, DWORD) -> HINTERNET {
        opened.emplace_back(access, bypass ? bypass : L"none");
        if (opened.size() > failures)
            return RealWinHttp().open(agent, access, nullptr, nullptr, 0);
        SetLastError(ERROR_NOT_READY);
        return nullptr;
    };

    opened.clear();
    failures = 4;
    EXPECT_EQ(get(), DWORD{ERROR_NOT_READY});
    EXPECT_THAT(opened, ElementsAre(Pair(1, L"none"), Pair(0, BuildSettings::kProxyBypassDomain), Pair(0, L"none")));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"::WinHttpOpen returned error 21 for agent QvHttpH", L"_Init returned error 21"));

    fetch({});
    EXPECT_THAT(log.texts(), Contains(L"WinHttpConnect succeeded on SECOND try"));
}

TEST_F(WinHttpClient, ReportsADroppedConnection)
{
    service.scriptAlways({.delivery = Delivery::Dropped});
    const DWORD error = get();
    EXPECT_NE(error, 0u);
    EXPECT_THAT(log.texts(LOG_ERROR),
                Contains(L"WinHttpReceiveResponse returned error " + std::to_wstring(LONG(error))));
}

} // namespace
