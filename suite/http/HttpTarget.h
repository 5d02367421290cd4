// Where a URL leads: the server to connect to and the path to ask it for.
#pragma once

#include <windows.h>

#include <string>

// The longest texts that the clients accept, in characters. A longer one is an error, never cut.
inline constexpr size_t kMaxUrlLength = 2083;
inline constexpr size_t kMaxHostLength = 255;
inline constexpr size_t kMaxPathLength = 2047;

struct HttpServer {
    std::wstring host;
    // The transport's own number for it.
    int scheme = 0;
    WORD port = 0;

    bool operator==(const HttpServer&) const = default;
};

struct HttpTarget {
    HttpServer server;
    bool secure = false;
    // With the query, and escaped as it was in the URL.
    std::wstring path;
};

// A URL_COMPONENTS of either stack that asks for the host and the path as pointers into the URL.
template <typename Components>
Components HostAndPathComponents()
{
    Components components{};
    components.dwStructSize = sizeof components;
    components.dwHostNameLength = components.dwUrlPathLength = components.dwExtraInfoLength = static_cast<DWORD>(-1);
    return components;
}

template <typename Components>
HttpTarget TargetOf(const Components& cracked, int secureScheme)
{
    const auto text = [](const wchar_t* start, DWORD length) { return std::wstring(start, start ? length : 0); };
    const int scheme = cracked.nScheme;
    return {.server = {text(cracked.lpszHostName, cracked.dwHostNameLength), scheme, cracked.nPort},
            .secure = scheme == secureScheme,
            .path = text(cracked.lpszUrlPath, cracked.dwUrlPathLength) +
                    text(cracked.lpszExtraInfo, cracked.dwExtraInfoLength)};
}

// Cracks a URL of any scheme with WinINet. Returns a Win32 error code.
DWORD CrackInternetUrl(const wchar_t* url, HttpTarget& target);

// The URL that a redirect's Location, absolute or relative, means in an answer to the http or https URL `base`.
std::wstring ResolveLocation(const std::wstring& base, const std::wstring& location);
