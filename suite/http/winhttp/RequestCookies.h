// Carries cookies between WinHTTP requests and WinINet's store, by way of the registry where cookieConf says so. Any
// thread may call these. Cookie values are never logged.
#pragma once

#include "suite/http/winhttp/CookieConf.h"

#include <windows.h>

// Gives the request the cookies for its URL. An error ends the send.
DWORD AddCookieHeader(void* request, const std::wstring& url, const cookieConf& conf);
// Stores the cookies that the answer sets.
void KeepAnswerCookies(void* request, const std::wstring& url, const cookieConf& conf);

// Moves the hive's cookies that are still valid into WinINet's store.
void ReadFromRegistryAndSetCookies(const std::wstring& hive);
// Adds the cookie of a Set-Cookie header to the hive.
void updateCookieInfoRegistry(const std::wstring& url, const std::wstring& setCookie, const std::wstring& hive);
void clearCookieRegistry(const std::wstring& hive) noexcept;
