#include "suite/http/winhttp/WinHttpApi.h"

#include "foundation/win/Module.h"
#include "suite/http/winhttp/WinHttpBinding.h"

#include <mutex>

using namespace Faltrix;

namespace {

SlimLock bindingLock;
UniqueModule winInetLibrary;
UniqueModule winHttpLibrary;

bool BindEntries(HMODULE cookies, HMODULE http, WinHttpApi& api) noexcept
{
    return BindExport(cookies, "InternetSetCookieW", api.setCookie) &&
           BindExport(cookies, "InternetGetCookieW", api.getCookie) &&
           BindExport(http, "WinHttpQueryHeaders", api.queryHeaders) &&
           BindExport(http, "WinHttpReadData", api.readData) &&
           BindExport(http, "WinHttpOpenRequest", api.openRequest) &&
           BindExport(http, "WinHttpAddRequestHeaders", api.addRequestHeaders) &&
           BindExport(http, "WinHttpSendRequest", api.sendRequest) &&
           BindExport(http, "WinHttpReceiveResponse", api.receiveResponse) &&
           BindExport(http, "WinHttpCloseHandle", api.closeHandle) &&
           BindExport(http, "WinHttpCrackUrl", api.crackUrl) && BindExport(http, "WinHttpOpen", api.open) &&
           BindExport(http, "WinHttpSetOption", api.setOption) && BindExport(http, "WinHttpConnect", api.connect) &&
           BindExport(http, "WinHttpGetProxyForUrl", api.getProxyForUrl) &&
           BindExport(http, "WinHttpQueryOption", api.queryOption) &&
           BindExport(http, "WinHttpGetIEProxyConfigForCurrentUser", api.getIEProxyConfigForCurrentUser);
}

} // namespace

WinHttpApi winHttp{};

// Defined after the libraries, so that its handles are closed before they are freed.
HttpSessionCache WinHttpHcache;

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
    .setOption = [](auto... arguments) { return winHttp.setOption(arguments...); },
    .close = [](void* handle) { return winHttp.closeHandle(handle); },
};

DWORD BindWinHttp()
{
    const std::scoped_lock locked(bindingLock);
    if (winHttpLibrary)
        return ERROR_SUCCESS;

    UniqueModule cookies = LoadSystemLibrary(L"wininet.dll");
    if (!cookies)
        return LastFailure();
    UniqueModule http = LoadSystemLibrary(L"winhttp.dll");
    WinHttpApi api{};
    if (!http || !BindEntries(cookies.get(), http.get(), api))
        return LastFailure();

    winHttp = api;
    winInetLibrary = std::move(cookies);
    winHttpLibrary = std::move(http);
    return ERROR_SUCCESS;
}

bool IsWinHttpBound() noexcept
{
    const std::scoped_lock locked(bindingLock);
    return static_cast<bool>(winHttpLibrary);
}
