#include "suite/http/QvHttpClient.h"

#include "foundation/text/Text.h"
#include "suite/http/QvHttpSwitches.h"
#include "suite/http/UrlTrust.h"

#include <shlwapi.h>
#include <wininet.h>

#include <algorithm>
#include <mutex>

namespace {

constexpr wchar_t kSendRequest[] = L"SendRequest";
constexpr wchar_t kInit[] = L"_Init";
constexpr unsigned kMaxRedirects = 10;

// Automatic redirection is off in both stacks, so the client follows every kind of redirect itself.
constexpr DWORD kRedirectStatuses[] = {HTTP_STATUS_MOVED, HTTP_STATUS_REDIRECT, HTTP_STATUS_REDIRECT_METHOD,
                                       HTTP_STATUS_REDIRECT_KEEP_VERB, HTTP_STATUS_PERMANENT_REDIRECT};

bool IsRedirect(DWORD status)
{
    return std::ranges::find(kRedirectStatuses, status) != std::ranges::end(kRedirectStatuses);
}

bool IsSameOrigin(const HttpServer& left, const HttpServer& right)
{
    return left.scheme == right.scheme && left.port == right.port && Faltrix::EqualsIgnoreCase(left.host, right.host);
}

bool IsAspPage(const std::wstring& path)
{
    std::wstring page = path.substr(0, path.find_first_of(L"?#"));
    UrlUnescapeW(page.data(), nullptr, nullptr, URL_UNESCAPE_INPLACE);
    return Faltrix::UpToNul(page).ends_with(L".asp");
}

} // namespace

CQvHttpClient::CQvHttpClient(const HttpTransport& transport, HttpSessionCache& cache)
    : transport_(transport), cache_(cache)
{
    // The HTTP client's own identity is all null, group included; it counts only for a logger not made yet.
    ETWLogging::SetLoggingIdentity(nullptr, nullptr, nullptr, nullptr, 0);
}

CQvHttpClient::~CQvHttpClient()
{
    LOG_CLIENT(transport_, LOG_NORMAL, (L"~" + std::wstring(transport_.clientClass)).c_str(), L"entering");
    cache_.FreeCacheEntry(session_);
}

DWORD CQvHttpClient::SendRequest(const wchar_t* url, const wchar_t* verb, const wchar_t* headers, std::string_view body,
                                 IQvHttpResponse** response, const HttpStop::Ticket* ticket)
{
    LOG_CLIENT(transport_, LOG_NORMAL, kSendRequest, L"entering");
    LOG_CLIENT(transport_, LOG_NORMAL, kSendRequest, transport_.texts.sendCalled, url);
    *response = nullptr;

    const auto giveUp = [this](DWORD error) {
        LOG_CLIENT(transport_, LOG_ERROR, kSendRequest, L"SendRequest returning error %lu", error);
        return error;
    };

    Request request{url, verb, headers, body, ticket, {}};
    BeginSend();
    for (unsigned redirects = 0; redirects <= kMaxRedirects; ++redirects) {
        std::unique_ptr<HttpExchange> exchange;
        if (const DWORD error = Transmit(request, exchange))
            return error;

        DWORD status = 0;
        if (const DWORD error = transport_.QueryNumber(exchange->get(), HTTP_QUERY_STATUS_CODE, status))
            return SendFailed(transport_.texts.queryFailed, error);

        NoteStatus(status);
        if (IsRedirect(status)) {
            if (const DWORD error = _GetRedirectedUrl(exchange->get(), request.url))
                return SendFailed(L"_GetRedirectedUrl returned error %ld", error);
            // A 303 names the outcome of what was sent, which is fetched, not sent again.
            if (status == HTTP_STATUS_REDIRECT_METHOD) {
                request.verb = nullptr;
                request.body = {};
            }
        } else if (AcceptAnswer(request, exchange->get(), status)) {
            return CreateResponse(std::move(exchange), response);
        } else {
            LOG_CLIENT(transport_, LOG_ERROR, kSendRequest, transport_.texts.unexpectedStatus, status);
            return giveUp(ERROR_HTTP_INVALID_SERVER_RESPONSE);
        }
    }
    return giveUp(ERROR_HTTP_REDIRECT_FAILED);
}

DWORD CQvHttpClient::Locate(Request& request)
{
    cache_.FreeCacheEntry(session_);

    HttpTarget target;
    if (const DWORD error = CrackUrl(request.url.c_str(), target))
        return error;
    if (const DWORD error = CheckTarget(request.url, target))
        return error;
    // What came over TLS must not lead to a cleartext request, which anyone on the path could read and answer.
    if (request.target.secure && !target.secure) {
        LOG_CLIENT(transport_, LOG_ERROR, kInit, L"redirect from https to http refused %s", request.url);
        return ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR;
    }

    // The caller's headers and body may hold credentials, meant for the server that the caller named. They stay behind
    // for good, or the next server could send them back to a page of its choice.
    const HttpServer& previous = request.target.server;
    if (!previous.host.empty() && !IsSameOrigin(previous, target.server)) {
        request.verb = request.headers = nullptr;
        request.body = {};
    }
    // A fragment is not for the server.
    target.path = target.path.substr(0, target.path.find(L'#'));
    request.target = std::move(target);
    return ERROR_SUCCESS;
}

DWORD CQvHttpClient::CheckTarget(const std::wstring& url, const HttpTarget& target) const
{
    const std::wstring& host = target.server.host;
    if (url.size() > kMaxUrlLength || host.empty() || host.size() > kMaxHostLength ||
        target.path.size() > kMaxPathLength)
        return ERROR_INTERNET_INVALID_URL;
    return IsAspTrustSwitchOn() ? CheckAspPage(url, target.path) : ERROR_SUCCESS;
}

DWORD CQvHttpClient::CheckAspPage(const std::wstring& url, const std::wstring& path) const noexcept
try {
    if (!IsAspPage(path) || IsUrlTrusted(url.c_str()))
        return ERROR_SUCCESS;
    LOG_CLIENT(transport_, LOG_ERROR, kInit, L"url is asp and not trusted %s", url);
    return ERROR_ACCESS_DENIED;
} catch (const std::bad_alloc&) {
    LOG_CLIENT(transport_, LOG_ERROR, kInit, L"_wcsdup returned error %ld", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
}

DWORD CQvHttpClient::BorrowSession(const HttpServer& server, const std::function<DWORD(CacheSessionEntry&)>& open)
{
    const std::scoped_lock locked(cache_);
    session_ = cache_.GetCache(server);
    if (session_) {
        LOG_CLIENT(transport_, LOG_NORMAL, kInit, transport_.texts.cacheFound, server.host, server.scheme, server.port);
        return ERROR_SUCCESS;
    }

    LOG_CLIENT(transport_, LOG_NORMAL, kInit, transport_.texts.cacheMissed, server.host, server.scheme, server.port);
    CacheSessionEntry opened;
    if (const DWORD error = open(opened))
        return error;
    session_ = cache_.AddToCache(server, std::move(opened));
    return ERROR_SUCCESS;
}

void CQvHttpClient::SetTimeouts(void* session) const noexcept
{
    const struct {
        DWORD option;
        Faltrix::FormatFor<DWORD> failed;
    } timeouts[] = {
        {INTERNET_OPTION_RECEIVE_TIMEOUT, L"Couldn't set receive timeout. error = %ld"},
        {INTERNET_OPTION_SEND_TIMEOUT, L"Couldn't set send timeout. error = %ld"},
        {transport_.connectTimeoutOption, L"Couldn't set connect timeout. error = %ld"},
    };
    for (const auto& [option, failed] : timeouts) {
        if (transport_.SetNumberOption(session, option, kHttpTimeoutMilliseconds))
            continue;
        const DWORD error = GetLastError();
        LOG_CLIENT(transport_, LOG_ERROR, kInit, failed, error);
    }
}

std::unique_ptr<HttpExchange> CQvHttpClient::StartExchange(const Request& request, HttpHandle handle) const
{
    return std::make_unique<HttpExchange>(transport_, std::move(handle), request.ticket);
}

void CQvHttpClient::LogConnected(const SessionMode& mode) const noexcept
{
    LOG_CLIENT(transport_, LOG_NORMAL, kInit, mode.connected);
}

DWORD CQvHttpClient::AddHeaders(void* handle, const wchar_t* headers) const noexcept
{
    const auto add = [&](const wchar_t* lines) {
        return transport_.addHeaders(handle, lines, kUpToNul, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
    };

    if (!Faltrix::IsNullOrEmpty(headers) && !add(headers))
        return SendFailed(transport_.texts.addHeadersFailed, LastFailure());

    // Compression is offered only by a stack that can undo it.
    if (!transport_.SetNumberOption(handle, transport_.decodingOption, transport_.decodingOn) ||
        add(L"Accept-Encoding: gzip, deflate"))
        return ERROR_SUCCESS;
    const DWORD error = LastFailure();
    LOG_CLIENT(transport_, LOG_ERROR, kSendRequest, transport_.texts.compressionFailed, error);
    return error;
}

DWORD CQvHttpClient::_GetRedirectedUrl(void* handle, std::wstring& url)
{
    LOG_CLIENT(transport_, LOG_NORMAL, L"_GetRedirectedUrl", L"entering");
    std::wstring location;
    if (const DWORD error = transport_.QueryText(handle, HTTP_QUERY_LOCATION, 0, location))
        return AgentFailed(L"_GetRedirectedUrl", transport_.texts.locationFailed, error);
    url = ResolveLocation(url, location);
    return ERROR_SUCCESS;
}

DWORD CQvHttpClient::SendFailed(Faltrix::FormatFor<DWORD> text, DWORD error) const noexcept
{
    LOG_CLIENT(transport_, LOG_ERROR, kSendRequest, text, error);
    return error;
}

DWORD CQvHttpClient::AgentFailed(const wchar_t* method, Faltrix::FormatFor<DWORD, const wchar_t*> text,
                                 DWORD error) const noexcept
{
    LOG_CLIENT(transport_, LOG_ERROR, method, text, error, transport_.agent);
    return error;
}
