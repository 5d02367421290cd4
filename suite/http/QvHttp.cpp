#include "suite/http/QvHttp.h"

#include "suite/http/QvHttpResponse.h"

#include <BuildSettings.h>

#include <wininet.h>

#include <iterator>
#include <mutex>

namespace {

constexpr const wchar_t* kLogSource = kWinInetLogSource;

#define WININET_NUMBER_IS(winInetName, winHttpName, number) static_assert((winInetName) == (number), #winInetName);
SHARED_HTTP_NUMBERS(WININET_NUMBER_IS)
#undef WININET_NUMBER_IS

DWORD SucceededOrPending(BOOL succeeded) noexcept
{
    return succeeded || GetLastError() == ERROR_IO_PENDING ? ERROR_SUCCESS : LastFailure();
}

DWORD SendWithoutBody(const HttpTransport&, void* request, DWORD&) noexcept
{
    return SucceededOrPending(HttpSendRequestW(request, nullptr, 0, nullptr, 0));
}

} // namespace

const HttpTransport kWinInet = {
    .logSource = kLogSource,
    .clientClass = L"CQvHttp",
    .responseClass = L"CQvHttpResponse",
    .agent = L"QvHttp",
    .texts =
        {
            .sendCalled = L"CQvHttp::SendRequest called with url %s",
            .cacheFound = L"*** WinInetcache.GetCache Found cache for %s...%d...%ld ",
            .cacheMissed = L"*** WinInetcache.GetCache Did not Find cache for %s...%d...%ld",
            .addHeadersFailed = L"HttpAddRequestHeaders returned error %ld",
            .compressionFailed = L"HttpAddRequestHeaders httpCompression returned error %ld",
            .queryFailed = L"HttpQueryInfo returned error %ld",
            .unexpectedStatus = L"HttpQueryInfo dwStatus %lu",
            .locationFailed = L"::HttpQueryInfo returned error %ld for agent %s",
            .rangeInvalid = L"HttpQueryInfo returned error ERROR_INVALID_DATA ",
            .readFailed = L"InternetReadFile error %ld",
        },
    .connectTimeoutOption = INTERNET_OPTION_CONNECT_TIMEOUT,
    .decodingOption = INTERNET_OPTION_HTTP_DECODING,
    .decodingOn = TRUE,
    .addHeaders = HttpAddRequestHeadersW,
    .query = HttpQueryInfoW,
    .read = InternetReadFile,
    .queryAvailable = [](void* request, DWORD* bytes) { return InternetQueryDataAvailable(request, bytes, 0, 0); },
    .setOption = InternetSetOptionW,
    .close = InternetCloseHandle,
};

HttpSessionCache WinInetcache;

CQvHttp::CQvHttp() : CQvHttpClient(kWinInet, WinInetcache) {}

DWORD CQvHttp::Transmit(Request& request, std::unique_ptr<HttpExchange>& exchange)
{
    // _Init ends the loop when it has no further mode to try.
    for (;; ++attempt_) {
        if (const DWORD error = _Init(request))
            return SendFailed(L"_Init returned error %ld", error);

        const wchar_t* acceptTypes[] = {L"*/*", nullptr};
        HttpHandle handle =
            kWinInet.Own(HttpOpenRequestW(Connection(), request.verb, request.target.path.c_str(), L"HTTP/1.1", nullptr,
                                          acceptTypes, _GetRequestFlags(request.target.secure), 0));
        if (!handle)
            return SendFailed(L"HttpOpenRequest returned error %ld", LastFailure());
        exchange = StartExchange(request, std::move(handle));
        if (const DWORD error = AddHeaders(exchange->get(), request.headers))
            return error;

        const DWORD error = Send(*exchange, request.body);
        // A stopped request is over, not to be tried again.
        if (error == ERROR_SUCCESS || error == ERROR_INTERNET_OPERATION_CANCELLED)
            return error;
        sendError_ = error;
        LOG(LOG_NORMAL, L"CQvHttp::SendRequest", L"Calling _Init attempt: %ld", attempt_);
        exchange.reset();
    }
}

DWORD CQvHttp::Send(HttpExchange& exchange, std::string_view body) noexcept
{
    DWORD unused = 0;
    if (body.empty())
        return exchange.Wait(SendWithoutBody, unused);
    // The helper that waits could outlive the body, so a body is sent from this thread, bound by the session's
    // time-outs alone.
    return SucceededOrPending(
        HttpSendRequestW(exchange.get(), nullptr, 0, const_cast<char*>(body.data()), body.size()));
}

DWORD CQvHttp::CrackUrl(const wchar_t* url, HttpTarget& target)
{
    DWORD error = CrackInternetUrl(url, target);
    if (!error && !target.secure && target.server.scheme != INTERNET_SCHEME_HTTP)
        error = ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    return error ? AgentFailed(L"_Init", L"::InternetCrackUrl returned error %ld for agent %s", error) : ERROR_SUCCESS;
}

bool CQvHttp::AcceptAnswer(const Request&, void*, DWORD status)
{
    return status == HTTP_STATUS_OK || status == HTTP_STATUS_DENIED;
}

DWORD CQvHttp::CreateResponse(std::unique_ptr<HttpExchange> exchange, IQvHttpResponse** response) noexcept
{
    return CreateHttpResponse<CQvHttpResponse>(std::move(exchange), this, response);
}

DWORD CQvHttp::_Init(Request& request)
{
    if (const DWORD error = Locate(request))
        return error;

    const HttpServer& server = request.target.server;
    const std::scoped_lock locked(WinInetcache);
    if (attempt_ > 0)
        WinInetcache.RemoveServerEntry(server);
    return BorrowSession(server, [&](CacheSessionEntry& entry) { return OpenSession(server, entry); });
}

DWORD CQvHttp::OpenSession(const HttpServer& server, CacheSessionEntry& entry) const
{
    static constexpr SessionMode kModes[] = {
        {L"InternetConnect succeeded on FIRST try", INTERNET_OPEN_TYPE_PRECONFIG, nullptr},
        {L"InternetConnect succeeded on SECOND try", INTERNET_OPEN_TYPE_PROXY, BuildSettings::kProxyBypassDomain},
        {L"InternetConnect succeeded on THIRD try", INTERNET_OPEN_TYPE_DIRECT, nullptr},
    };

    DWORD error = sendError_;
    for (size_t index = attempt_; index < std::size(kModes); ++index) {
        const SessionMode& mode = kModes[index];
        entry.session = kWinInet.Own(InternetOpenW(kWinInet.agent, mode.accessType, nullptr, mode.bypassList, 0));
        if (!entry.session) {
            error = LastFailure();
            // Where the configured proxy gives no session, the other mode with a proxy is not tried.
            if (mode.accessType == INTERNET_OPEN_TYPE_PRECONFIG)
                ++index;
            continue;
        }

        SetTimeouts(entry.session.get());
        entry.connection =
            kWinInet.Own(InternetConnectW(entry.session.get(), server.host.c_str(), server.port, nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, INTERNET_FLAG_EXISTING_CONNECT, 0));
        if (entry.connection) {
            LogConnected(mode);
            return ERROR_SUCCESS;
        }
        error = LastFailure();
        entry.session.reset();
    }
    return AgentFailed(L"_Init", L"::InternetOpen returned error %ld for agent %s", error);
}

DWORD CQvHttp::_GetRequestFlags(bool secure) const noexcept
{
    LOG(LOG_NORMAL, L"CQvHttp::_GetRequestFlags", L"entering");
    // Left to itself, WinINet would follow redirects anywhere with the caller's headers.
    DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_RELOAD | INTERNET_FLAG_KEEP_CONNECTION |
                  INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS |
                  INTERNET_FLAG_RESYNCHRONIZE | INTERNET_FLAG_HYPERLINK | INTERNET_FLAG_NO_UI |
                  INTERNET_FLAG_PRAGMA_NOCACHE;
    if (secure)
        flags |= INTERNET_FLAG_SECURE;
    if (ignoreCertificate_)
        flags |= INTERNET_FLAG_IGNORE_CERT_DATE_INVALID | INTERNET_FLAG_IGNORE_CERT_CN_INVALID;
    return flags;
}
