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
           BindExport(http, "WinHttpQueryDataAvailable", api.queryDataAvailable) &&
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
