#include "suite/http/QvHttpSendRequest.h"

#include "foundation/crypto/Wipe.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Text.h"
#include "foundation/win/OutOfMemory.h"
#include "foundation/win/ScopeExit.h"
#include "suite/http/QvHttp.h"
#include "suite/http/QvHttpSwitches.h"
#include "suite/http/winhttp/QvHttpH.h"
#include "suite/http/winhttp/QvHttpRequestData.h"
#include "suite/http/winhttp/WinHttpBinding.h"

#include <new>
#include <string>
#include <type_traits>

using namespace Faltrix;

namespace {

DWORD Post(const wchar_t* url, const wchar_t* headers, const CQvHttpRequestData& data, IQvHttpResponse** response,
           const HttpStop::Ticket* ticket)
{
    std::wstring form;
    if (const DWORD error = data.GetRequestData(form))
        return error;
    std::string body = ToNarrow(form, CP_THREAD_ACP);
    // The suite's services get a form with its terminator.
    if (!body.empty())
        body += '\0';

    std::wstring allHeaders;
    try {
        allHeaders = std::wstring(L"Content-type: application/x-www-form-urlencoded\r\n") + OrEmpty(headers);
    } catch (const std::bad_alloc&) {
        LOG_FROM(kWinHttpLogSource, LOG_ERROR, L"QvHttpTSendRequest", L"Failed allocate lpszHTTPHeader buffer");
        return ERROR_OUTOFMEMORY;
    }
    return MakeQvHttpRef<CQvHttpH>()->SendRequest(url, L"POST", allHeaders.c_str(), body, response, ticket);
}

// The send works on a copy of the caller's headers, wiped afterwards because they may hold credentials.
template <typename Client>
DWORD Get(const wchar_t* url, const wchar_t* headers, IQvHttpResponse** response, const HttpStop::Ticket* ticket)
{
    constexpr const wchar_t* kLogSource = std::is_same_v<Client, CQvHttpH> ? kWinHttpLogSource : kWinInetLogSource;
    std::wstring copy;
    const ScopeExit wipe([&] { Wipe(copy); });
    try {
        copy = OrEmpty(headers);
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, L"QvHttpTSendRequest", L"Failed allocate lpszHTTPHeader buffer");
        return ERROR_OUTOFMEMORY;
    }
    return MakeQvHttpRef<Client>()->SendRequest(url, nullptr, copy.c_str(), {}, response, ticket);
}

} // namespace

template <typename Client>
DWORD QvHttpTSendRequest(const wchar_t* url, const wchar_t* headers, [[maybe_unused]] const CQvHttpRequestData* data,
                         IQvHttpResponse** response, const HttpStop::Ticket* ticket) noexcept
{
    if (IsNullOrEmpty(url) || !response)
        return ERROR_INVALID_PARAMETER;
    *response = nullptr;

    if constexpr (std::is_same_v<Client, CQvHttpH>) {
        if (!IsWinHttpBound())
            return ERROR_FUNCTION_NOT_CALLED;
        if (data)
            return OrOutOfMemory([&] { return Post(url, headers, *data, response, ticket); });
    }
    return OrOutOfMemory([&] { return Get<Client>(url, headers, response, ticket); });
}

template DWORD QvHttpTSendRequest<CQvHttp>(const wchar_t*, const wchar_t*, const CQvHttpRequestData*, IQvHttpResponse**,
                                           const HttpStop::Ticket*) noexcept;
template DWORD QvHttpTSendRequest<CQvHttpH>(const wchar_t*, const wchar_t*, const CQvHttpRequestData*,
                                            IQvHttpResponse**, const HttpStop::Ticket*) noexcept;

DWORD QvHttpSendRequest(const wchar_t* url, const wchar_t* headers, IQvHttpResponse** response,
                        const HttpStop::Ticket* ticket) noexcept
{
    return IsWinHttpSwitchOn() ? QvHttpTSendRequest<CQvHttpH>(url, headers, nullptr, response, ticket)
                               : QvHttpTSendRequest<CQvHttp>(url, headers, nullptr, response, ticket);
}

void QvHttpCloseCachedSessions() noexcept
{
    WinInetcache.Clear();
    WinHttpHcache.Clear();
}
