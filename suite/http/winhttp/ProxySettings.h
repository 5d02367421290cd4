// The proxy of one WinHTTP request. It owns its texts; an empty one is absent. It starts as "no proxy".
#pragma once

#include "suite/http/winhttp/WinHttpApi.h"

#include <string>

class ProxySettings {
public:
    // Copies a record that WinHTTP has filled, and frees its texts.
    static ProxySettings Adopt(const WINHTTP_PROXY_INFO& info);

    // Both return a Win32 error code.
    DWORD ReadFrom(HINTERNET request);
    DWORD ApplyTo(HINTERNET request) const noexcept;

    DWORD accessType = WINHTTP_ACCESS_TYPE_NO_PROXY;
    std::wstring proxy;
    std::wstring bypass;
};
