// The entry points of the WinHTTP client, bound at run time so that a process which never uses it never loads WinHTTP.
// The table is written once, by BindWinHttp; after that any thread may call through it.
#pragma once

#include "suite/http/HttpTransport.h"

#include <winhttp.h>

struct WinHttpApi {
    // WinHTTP's cookies end with its session, so the client keeps them in WinINet's store.
    BOOL(WINAPI* setCookie)(const wchar_t* url, const wchar_t* name, const wchar_t* data);
    BOOL(WINAPI* getCookie)(const wchar_t* url, const wchar_t* name, wchar_t* data, DWORD* size);

    decltype(&WinHttpQueryHeaders) queryHeaders;
    decltype(&WinHttpReadData) readData;
    decltype(&WinHttpQueryDataAvailable) queryDataAvailable;
    decltype(&WinHttpOpenRequest) openRequest;
    decltype(&WinHttpAddRequestHeaders) addRequestHeaders;
    decltype(&WinHttpSendRequest) sendRequest;
    decltype(&WinHttpReceiveResponse) receiveResponse;
    decltype(&WinHttpCloseHandle) closeHandle;
    decltype(&WinHttpCrackUrl) crackUrl;
    decltype(&WinHttpOpen) open;
    decltype(&WinHttpSetOption) setOption;
    decltype(&WinHttpConnect) connect;
    decltype(&WinHttpGetProxyForUrl) getProxyForUrl;
    decltype(&WinHttpQueryOption) queryOption;
    decltype(&WinHttpGetIEProxyConfigForCurrentUser) getIEProxyConfigForCurrentUser;
};

// Every entry is null until all of them are bound.
extern WinHttpApi winHttp;
