#include "suite/http/winhttp/RequestCookies.h"

#include "foundation/win/Handles.h"
#include "foundation/win/Locks.h"
#include "suite/http/winhttp/CookieCollection.h"
#include "suite/http/winhttp/WinHttpApi.h"

#include <mutex>

using namespace Faltrix;

namespace {

constexpr const wchar_t* kLogSource = kWinHttpLogSource;
constexpr wchar_t kSendRequest[] = L"CQvHttpH::SendRequest";

// A hive is changed by rewriting it whole, so two sends at once would lose each other's cookies.
SlimLock hiveLock;

SYSTEMTIME Now() noexcept
{
    SYSTEMTIME now;
    GetSystemTime(&now);
    return now;
}

// 0 when there are no cookies. WinINet counts this in bytes here, and in characters when it fills a buffer.
DWORD CookieSize(const std::wstring& url) noexcept
{
    DWORD size = 0;
    return winHttp.getCookie(url.c_str(), nullptr, nullptr, &size) ? size : 0;
}

DWORD AddStoredCookies(void* request, const std::wstring& url, DWORD size) noexcept
try {
    std::wstring header = L"Cookie: ";
    const size_t start = header.size();
    header.resize(start + size);
    if (!winHttp.getCookie(url.c_str(), nullptr, header.data() + start, &size)) {
        const DWORD error = LastFailure();
        LOG(LOG_ERROR, kSendRequest, L"InternetGetCookie() returned error %ld", error);
        return error;
    }

    LOG(LOG_NORMAL, kSendRequest, L"Sending cookies of size %lu", size);
    if (!winHttp.addRequestHeaders(request, header.c_str(), kUpToNul, WINHTTP_ADDREQ_FLAG_ADD))
        LOG(LOG_ERROR, kSendRequest, L"WinHttpAddRequestHeaders returned error %ld", GetLastError());
    return ERROR_SUCCESS;
} catch (const std::bad_alloc&) {
    LOG(LOG_ERROR, kSendRequest, L"new buffer error %ld", ERROR_OUTOFMEMORY);
    return ERROR_OUTOFMEMORY;
}

void KeepCookie(const std::wstring& url, const std::wstring& setCookie, const cookieConf& conf)
{
    LOG(LOG_NORMAL, kSendRequest, L"Found a Set-Cookie header");
    if (winHttp.setCookie(url.c_str(), nullptr, setCookie.c_str()))
        return;

    const DWORD error = GetLastError();
    if (conf.UsesRegistry()) {
        LOG(LOG_ERROR, kSendRequest, L"Win8 -- InternetSetCookie() error %ld -- Ignoring", error);
        updateCookieInfoRegistry(url, setCookie, conf.hive);
    } else {
        LOG(LOG_ERROR, kSendRequest, L"Not Win8 -- InternetSetCookie() error %ld", error);
    }
}

} // namespace

DWORD AddCookieHeader(void* request, const std::wstring& url, const cookieConf& conf)
{
    DWORD size = CookieSize(url);
    if (size == 0 && conf.UsesRegistry()) {
        LOG(LOG_NORMAL, kSendRequest, L"Process %s is running in SYSTEM in win8", conf.executableName);
        ReadFromRegistryAndSetCookies(conf.hive);
        size = CookieSize(url);
    }
    return size == 0 ? ERROR_SUCCESS : AddStoredCookies(request, url, size);
}

void KeepAnswerCookies(void* request, const std::wstring& url, const cookieConf& conf)
{
    std::wstring setCookie;
    DWORD error = ERROR_SUCCESS;
    for (DWORD index = 0; !error; ++index) {
        error = kWinHttp.QueryText(request, WINHTTP_QUERY_SET_COOKIE, index, setCookie);
        if (!error)
            KeepCookie(url, setCookie, conf);
    }
    if (error != ERROR_WINHTTP_HEADER_NOT_FOUND)
        LOG(LOG_ERROR, kSendRequest, L"WinHttpQueryHeaders() returned error %ld", error);
}

void ReadFromRegistryAndSetCookies(const std::wstring& hive)
{
    const std::scoped_lock locked(hiveLock);
    cookieCollection cookies(hive);
    cookies.read();
    cookies.RemoveExpiredCookies(Now());

    std::wstring url;
    std::wstring cookie;
    while (cookies.getCookieStr(url, cookie)) {
        const DWORD error = winHttp.setCookie(url.c_str(), nullptr, cookie.c_str()) ? ERROR_SUCCESS : LastFailure();
        LOG(LOG_NORMAL, L"ReadFromRegistryAndSetCookies", L"InternetSetCookie() for %s returned %ld", url, error);
    }
    clearCookieRegistry(hive);
}

void updateCookieInfoRegistry(const std::wstring& url, const std::wstring& setCookie, const std::wstring& hive)
{
    const std::scoped_lock locked(hiveLock);
    cookieCollection cookies(hive);
    cookies.read();
    cookies.AddCookie(url, setCookie);
    cookies.RemoveExpiredCookies(Now());
    clearCookieRegistry(hive);
    cookies.writeToRegistry();
}

void clearCookieRegistry(const std::wstring& hive) noexcept
{
    constexpr wchar_t kFunction[] = L"clearCookieRegistry";
    // An empty path would name HKLM itself.
    if (hive.empty())
        return;

    UniqueKey key;
    if (const LSTATUS error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, hive.c_str(), 0, KEY_READ, key.put())) {
        LOG(LOG_ERROR, kFunction, L"Unable to open key HKLM//%s Error %ld", hive, error);
        return;
    }
    if (const LSTATUS error = RegDeleteTreeW(HKEY_LOCAL_MACHINE, hive.c_str()))
        LOG(LOG_ERROR, kFunction, L"QvRegDeleteTree HKLM//%s failed %ld", hive, error);
}
