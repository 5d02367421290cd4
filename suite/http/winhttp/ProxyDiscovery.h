// Finds the proxy for one WinHTTP request. The sources, in order: a configuration script that the suite or Windows
// names, the suite's server list, the user's Internet settings, and automatic detection where the suite allows it.
// It lives within CQvHttpH::HandleProxy, under whose name it logs.
#pragma once

#include "suite/http/winhttp/ProxySettings.h"

inline constexpr wchar_t kHandleProxy[] = L"CQvHttpH::HandleProxy";

class ProxyDiscovery {
public:
    ProxyDiscovery(HINTERNET session, const std::wstring& url) : session_(session), url_(url) {}
    ~ProxyDiscovery();

    // Returns the error of the last source asked, which is 0 when that merely names no proxy.
    DWORD Run();
    bool HasSettings() const noexcept { return found_; }
    DWORD ApplyTo(HINTERNET request) const noexcept;

private:
    DWORD RunScript();
    bool ReadServerList();
    DWORD ReadInternetSettings();
    DWORD DetectAutomatically();
    DWORD GetProxyForUrl(WINHTTP_AUTOPROXY_OPTIONS options);

    HINTERNET session_;
    const std::wstring& url_;
    std::wstring scriptUrl_;
    ProxySettings settings_;
    bool found_ = false;
};
