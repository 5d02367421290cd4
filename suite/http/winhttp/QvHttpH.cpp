#include "suite/http/winhttp/QvHttpH.h"

#include "suite/http/winhttp/ProxyDiscovery.h"
#include "suite/http/winhttp/QvHttpHResponse.h"
#include "suite/http/winhttp/RequestCookies.h"
#include "suite/http/winhttp/WinHttpApi.h"
#include "suite/http/winhttp/WinHttpBinding.h"
#include "suite/registry/SecureRegistry.h"

#include <BuildSettings.h>

using namespace Faltrix;

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;
constexpr wchar_t kSendRequest[] = L"CQvHttpH::SendRequest";
constexpr wchar_t kInit[] = L"CQvHttpH::_Init";

constexpr wchar_t kSecureProtocolKey[] = L"SOFTWARE\\Velcor\\KVX\\WinHTTPSecureProtocol";
// SSL 2 and 3 can be broken by anyone on the path, so they are offered nowhere, whatever the registry asks for.
constexpr DWORD kBrokenProtocols = WINHTTP_FLAG_SECURE_PROTOCOL_SSL2 | WINHTTP_FLAG_SECURE_PROTOCOL_SSL3;
// Windows 7 and 8 have TLS 1.1 and 1.2, but WinHTTP does not offer them unasked.
constexpr DWORD kOlderSystemProtocols =
    WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1 | WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2;
static_assert(kOlderSystemProtocols == 0xA80);

// The sources shared with the WinINet client pass these under WinINet's names.
#define WINHTTP_NUMBER_IS(winInetName, winHttpName, number) static_assert((winHttpName) == (number), #winHttpName);
SHARED_HTTP_NUMBERS(WINHTTP_NUMBER_IS)
#undef WINHTTP_NUMBER_IS

// The systems whose own choice of protocols, which WinHTTP takes when it refuses ours, still offers SSL 3.
bool OffersSslByDefault(OSVersionCode osVersion)
{
    return osVersion == kOSWindows7 || osVersion == kOSWindows8 || osVersion == kOSWindows81;
}

DWORD SendWithoutBody(const HttpTransport&, void* request, DWORD&) noexcept
{
    return winHttp.sendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, nullptr, 0, 0, 0) ? ERROR_SUCCESS
                                                                                            : LastFailure();
}

DWORD ReceiveResponse(const HttpTransport&, void* request, DWORD&) noexcept
{
    return winHttp.receiveResponse(request, nullptr) || GetLastError() == ERROR_IO_PENDING ? ERROR_SUCCESS
                                                                                           : LastFailure();
}

// The helper that waits could outlive a body, so a body is sent from the owner's thread, bound by the session's
// time-outs alone. ERROR_IO_PENDING is left for the caller to judge.
DWORD SendOnce(HttpExchange& exchange, std::string_view body) noexcept
{
    DWORD unused = 0;
    if (body.empty())
        return exchange.Wait(SendWithoutBody, unused);
    return winHttp.sendRequest(exchange.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, const_cast<char*>(body.data()),
                               body.size(), body.size(), 0)
               ? ERROR_SUCCESS
               : LastFailure();
}

DWORD SendWithoutProxy(HttpExchange& exchange, std::string_view body, const ProxySettings& previousProxy) noexcept
{
    LOG(LOG_INFORMATION, kSendRequest, L"We will try again without proxy ");
    if (const DWORD error = previousProxy.ApplyTo(exchange.get())) {
        LOG(LOG_ERROR, kSendRequest, L"failed in WinHttpSetOption for prev proxy with error %ld", error);
        return error;
    }

    const DWORD error = SendOnce(exchange, body);
    if (error == ERROR_IO_PENDING) {
        LOG(LOG_INFORMATION, kSendRequest, L"WinHttpSendRequest with prev proxy failed returned error %ld", error);
        return ERROR_SUCCESS;
    }
    if (error) {
        LOG(LOG_ERROR, kSendRequest, L"WinHttpSendRequest with prev proxy returned error %ld", error);
        return error;
    }
    proxyDiscoveryOn = FALSE;
    LOG(LOG_INFORMATION, kSendRequest, L"WinHttpSendRequest succeeded without proxy");
    return ERROR_SUCCESS;
}

} // namespace

constinit std::atomic<BOOL> proxyDiscoveryOn = TRUE;

constinit const HttpTransport kWinHttp = {
    .logSource = kWinHttpLogSource,
    .clientClass = L"CQvHttpH",
    .responseClass = L"CQvHttpHResponse",
    .agent = L"QvHttpH",
    .texts =
        {
            .sendCalled = L"CQvHttpH::SendRequest called with url %s",
            .cacheFound = L"*** WinHttpHcache.GetCache Found cache for %s...%d...%ld ",
            .cacheMissed = L"*** WinHttpHcache.GetCache Did not Find cache for %s...%d...%ld",
            .addHeadersFailed = L"WinHttpAddRequestHeaders returned error %ld",
            .compressionFailed = L"WinHttpAddRequestHeaders httpCompression returned error %ld",
            .queryFailed = L"WinHttpQueryHeaders returned error %ld",
            .unexpectedStatus = L"WinHttpQueryHeaders dwStatus %lu",
            .locationFailed = L"::WinHttpQueryHeaders returned error %ld for agent %s",
            .rangeInvalid = L"WinHttpQueryHeaders returned error ERROR_INVALID_DATA ",
            .readFailed = L"WinHttpReadData error %ld",
        },
    .connectTimeoutOption = WINHTTP_OPTION_CONNECT_TIMEOUT,
    .decodingOption = WINHTTP_OPTION_DECOMPRESSION,
    .decodingOn = WINHTTP_DECOMPRESSION_FLAG_ALL,
    .addHeaders = [](auto... arguments) { return winHttp.addRequestHeaders(arguments...); },
    .query =
        [](void* request, DWORD level, void* buffer, DWORD* bytes, DWORD* index) {
            return winHttp.queryHeaders(request, level, WINHTTP_HEADER_NAME_BY_INDEX, buffer, bytes, index);
        },
    .read = [](auto... arguments) { return winHttp.readData(arguments...); },
    .queryAvailable = [](void* request, DWORD* bytes) { return winHttp.queryDataAvailable(request, bytes); },
    .setOption = [](auto... arguments) { return winHttp.setOption(arguments...); },
    .close = [](void* handle) { return winHttp.closeHandle(handle); },
};

CQvHttpH::CQvHttpH(OSVersionCode osVersion) : CQvHttpClient(kWinHttp, WinHttpHcache), osVersion_(osVersion)
{
    GetWinHTTPSecureProtocol(osVersion);
}

void CQvHttpH::GetWinHTTPSecureProtocol(OSVersionCode osVersion)
{
    constexpr wchar_t kFunction[] = L"CQvHttpH::GetWinHTTPSecureProtocol";
    if (osVersion == kOSNotKnown) {
        LOG(LOG_INFORMATION, kFunction, L"Unknown OS is detected. We will use the OS default secure protocol");
        return;
    }

    const std::wstring key = Format(L"%s\\%d", kSecureProtocolKey, osVersion);
    DWORD option = 0;
    const bool stored =
        SecureRegReadNumber(HKEY_LOCAL_MACHINE, key.c_str(), L"Option", option, kSecureRegScrambled) == ERROR_SUCCESS;
    // A value that asks for SSL alone counts as no value.
    if (stored && (option == 0 || (option & ~kBrokenProtocols) != 0))
        secureProtocols_ = option & ~kBrokenProtocols;
    else if (osVersion == kOSWindows7 || osVersion == kOSWindows8)
        secureProtocols_ = kOlderSystemProtocols;

    if (secureProtocols_)
        LOG(LOG_INFORMATION, kFunction, L"We will override the default secure protocol. Option = %d",
            *secureProtocols_);
    else
        LOG(LOG_INFORMATION, kFunction, L"We will use the OS default secure protocol");
}

DWORD CQvHttpH::Transmit(Request& request, std::unique_ptr<HttpExchange>& exchange)
{
    if (const DWORD error = _Init(request))
        return SendFailed(L"_Init returned error %ld", error);
    if (const DWORD error = OpenRequest(request, exchange))
        return error;

    void* const handle = exchange->get();
    const ProxySettings previousProxy = proxyDiscoveryOn ? ChooseProxy(handle, request.url) : ProxySettings();
    if (const DWORD error = AddHeaders(handle, request.headers))
        return error;
    if (const DWORD error = AddCookieHeader(handle, request.url, cookies_))
        return error;
    if (const DWORD error = Send(*exchange, request.body, previousProxy))
        return error;

    DWORD unused = 0;
    if (const DWORD error = exchange->Wait(ReceiveResponse, unused))
        return SendFailed(L"WinHttpReceiveResponse returned error %ld", error);
    return ERROR_SUCCESS;
}

DWORD CQvHttpH::CrackUrl(const wchar_t* url, HttpTarget& target)
{
    auto components = HostAndPathComponents<URL_COMPONENTS>();
    if (!winHttp.crackUrl(url, 0, 0, &components))
        return AgentFailed(L"_Init", L"::WinHttpCrackUrl returned error %ld for agent %s", LastFailure());
    target = TargetOf(components, INTERNET_SCHEME_HTTPS);
    return ERROR_SUCCESS;
}

bool CQvHttpH::AcceptAnswer(const Request& request, void* handle, DWORD status)
{
    if (status != HTTP_STATUS_OK)
        return false;
    KeepAnswerCookies(handle, request.url, cookies_);
    return true;
}

DWORD CQvHttpH::CreateResponse(std::unique_ptr<HttpExchange> exchange, IQvHttpResponse** response) noexcept
{
    return CreateHttpResponse<CQvHttpHResponse>(std::move(exchange), this, response);
}

DWORD CQvHttpH::_GetRedirectedUrl(void* handle, std::wstring& url)
{
    winHttp.addRequestHeaders(handle, L"Cookie:", kUpToNul, WINHTTP_ADDREQ_FLAG_REPLACE);
    return CQvHttpClient::_GetRedirectedUrl(handle, url);
}

DWORD CQvHttpH::_Init(Request& request)
{
    LOG(LOG_NORMAL, kInit, L"CQvHttpH::_Init called with url %s", request.url);
    if (const DWORD error = Locate(request))
        return error;
    return BorrowSession(request.target.server,
                         [&](CacheSessionEntry& entry) { return OpenSession(request.target, entry); });
}

DWORD CQvHttpH::OpenSession(const HttpTarget& target, CacheSessionEntry& entry) const
{
    static constexpr SessionMode kModes[] = {
        {L"WinHttpConnect succeeded on FIRST try", WINHTTP_ACCESS_TYPE_NO_PROXY, nullptr},
        {L"WinHttpConnect succeeded on SECOND try", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
         BuildSettings::kProxyBypassDomain},
        {L"WinHttpConnect succeeded on THIRD try", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr},
    };

    DWORD error = ERROR_SUCCESS;
    for (const SessionMode& mode : kModes) {
        entry.session = kWinHttp.Own(winHttp.open(kWinHttp.agent, mode.accessType, nullptr, mode.bypassList, 0));
        if (!entry.session) {
            error = LastFailure();
            continue;
        }

        void* const session = entry.session.get();
        SetTimeouts(session);
        if (target.secure) {
            error = SetSecureProtocols(session);
            if (error) {
                entry.session.reset();
                continue;
            }
        }

        entry.connection = kWinHttp.Own(winHttp.connect(session, target.server.host.c_str(), target.server.port, 0));
        if (entry.connection) {
            LogConnected(mode);
            return ERROR_SUCCESS;
        }
        error = LastFailure();
        entry.session.reset();
    }
    return AgentFailed(L"_Init", L"::WinHttpOpen returned error %ld for agent %s", error);
}

DWORD CQvHttpH::SetSecureProtocols(void* session) const
{
    const auto set = [&](DWORD protocols) -> DWORD {
        if (kWinHttp.SetNumberOption(session, WINHTTP_OPTION_SECURE_PROTOCOLS, protocols))
            return ERROR_SUCCESS;
        const DWORD error = LastFailure();
        LOG(LOG_ERROR, kInit, L"failed in WinHttpSetOption for WINHTTP_OPTION_SECURE_PROTOCOLS with error %ld", error);
        return error;
    };

    if (!secureProtocols_)
        return ERROR_SUCCESS;
    const DWORD error = set(*secureProtocols_);
    // A system that refuses the registry's choice, as it does a protocol that it doesn't know, would fall back on its
    // own, which on these systems still has SSL 3.
    if (!error || !OffersSslByDefault(osVersion_))
        return ERROR_SUCCESS;
    if (*secureProtocols_ == kOlderSystemProtocols)
        return error;
    LOG(LOG_INFORMATION, kInit, L"We will override the default secure protocol. Option = %d", kOlderSystemProtocols);
    return set(kOlderSystemProtocols);
}

DWORD CQvHttpH::OpenRequest(const Request& request, std::unique_ptr<HttpExchange>& exchange) const
{
    const wchar_t* acceptTypes[] = {L"*/*", nullptr};
    const DWORD flags = WINHTTP_FLAG_REFRESH | (request.target.secure ? WINHTTP_FLAG_SECURE : 0);
    HttpHandle handle = kWinHttp.Own(winHttp.openRequest(Connection(), request.verb, request.target.path.c_str(),
                                                         L"HTTP/1.1", WINHTTP_NO_REFERER, acceptTypes, flags));
    if (!handle)
        return SendFailed(L"WinHttpOpenRequest returned error %ld", LastFailure());
    exchange = StartExchange(request, std::move(handle));

    // Left to itself, WinHTTP would follow redirects anywhere with the caller's headers, and send each cookie a second
    // time from a store of its own.
    if (!kWinHttp.SetNumberOption(exchange->get(), WINHTTP_OPTION_DISABLE_FEATURE,
                                  WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES))
        return SendFailed(L"WinHttpSetOption returned error %ld", LastFailure());
    return ERROR_SUCCESS;
}

ProxySettings CQvHttpH::ChooseProxy(void* handle, const std::wstring& url) const
{
    LOG(LOG_NORMAL, kSendRequest, L"We have to call handleproxy ");
    ProxySettings previous;
    if (const DWORD error = previous.ReadFrom(handle))
        LOG(LOG_INFORMATION, kSendRequest, L"WinHttpQueryOption returned error while querying for proxy %ld", error);
    if (const DWORD error = HandleProxy(handle, url))
        LOG(LOG_INFORMATION, kSendRequest, L"HandleProxy returned error %ld", error);
    return previous;
}

DWORD CQvHttpH::HandleProxy(void* handle, const std::wstring& url) const
{
    LOG(LOG_NORMAL, kHandleProxy, L"entering HandleProxy");
    ProxyDiscovery discovery(Session(), url);
    const DWORD error = discovery.Run();
    if (discovery.HasSettings())
        return discovery.ApplyTo(handle);
    proxyDiscoveryOn = FALSE;
    return error;
}

DWORD CQvHttpH::Send(HttpExchange& exchange, std::string_view body, const ProxySettings& previousProxy) const
{
    const DWORD error = SendOnce(exchange, body);
    if (error == ERROR_SUCCESS || error == ERROR_IO_PENDING)
        return ERROR_SUCCESS;

    SendFailed(L"WinHttpSendRequest returned error %ld", error);
    // An exchange that has ended has no handle to try again with.
    if (!exchange.get())
        return error;
    if (proxyDiscoveryOn)
        return SendWithoutProxy(exchange, body, previousProxy);
    LOG(LOG_ERROR, kSendRequest, L"WinHttpSendRequest returned error %ld and we did not use proxy", error);
    return error;
}
