#include "suite/http/winhttp/ProxySettings.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"

using namespace Faltrix;

ProxySettings ProxySettings::Adopt(const WINHTTP_PROXY_INFO& info)
{
    const UniqueGlobal<wchar_t> proxyText(info.lpszProxy);
    const UniqueGlobal<wchar_t> bypassText(info.lpszProxyBypass);
    return {info.dwAccessType, OrEmpty(proxyText.get()), OrEmpty(bypassText.get())};
}

DWORD ProxySettings::ReadFrom(HINTERNET request)
{
    WINHTTP_PROXY_INFO info{};
    DWORD bytes = sizeof info;
    if (!winHttp.queryOption(request, WINHTTP_OPTION_PROXY, &info, &bytes))
        return LastFailure();
    *this = Adopt(info);
    return ERROR_SUCCESS;
}

DWORD ProxySettings::ApplyTo(HINTERNET request) const noexcept
{
    const auto orNull = [](const std::wstring& text) {
        return text.empty() ? nullptr : const_cast<wchar_t*>(text.c_str());
    };
    WINHTTP_PROXY_INFO info{accessType, orNull(proxy), orNull(bypass)};
    return winHttp.setOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info) ? ERROR_SUCCESS : LastFailure();
}
