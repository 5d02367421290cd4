// What the code shared by the two clients needs to know of WinINet or WinHTTP. There is one constant for each.
//
// <wininet.h> and <winhttp.h> can't be included together, so no shared header includes either. Shared sources use
// WinINet's names for query levels, header modifiers and errors, whose numbers are WinHTTP's too.
#pragma once

#include "foundation/logging/Log.h"

#include <windows.h>

#include <memory>
#include <string>

// Logs under the transport's source name, as `method` of its client or of its response class.
#define LOG_CLIENT(transport, level, method, ...)                                                                      \
    LOG_FROM((transport).logSource, level, QualifiedName((transport).clientClass, method).c_str(), __VA_ARGS__)
#define LOG_RESPONSE(transport, level, method, ...)                                                                    \
    LOG_FROM((transport).logSource, level, QualifiedName((transport).responseClass, method).c_str(), __VA_ARGS__)

// The suite's own source names for its HTTP lines, folder and all.
inline constexpr wchar_t kWinInetLogSource[] = L"include\\QvHttp3";
inline constexpr wchar_t kWinHttpLogSource[] = L"include\\QvHttpH";

std::wstring QualifiedName(const wchar_t* className, const wchar_t* method);

// The length to give for a terminated text.
inline constexpr DWORD kUpToNul = static_cast<DWORD>(-1);

// How long a session waits to connect, to send, or for the next part of a reply, and how long a reply may take in all.
inline constexpr DWORD kHttpTimeoutMilliseconds = 120'000;

// The thread's last error after a failed call, and never 0.
DWORD LastFailure() noexcept;

// A session, connection or request, which knows the stack that has to close it.
struct HttpHandleCloser {
    BOOL (*close)(void* handle) = nullptr;
    void operator()(void* handle) const noexcept { close(handle); }
};
using HttpHandle = std::unique_ptr<void, HttpHandleCloser>;

// What a transport logs from the code that the two clients share. Each text stands whole, as the log shows it.
struct HttpTexts {
    Faltrix::FormatFor<const wchar_t*> sendCalled;
    Faltrix::FormatFor<std::wstring, int, WORD> cacheFound;
    Faltrix::FormatFor<std::wstring, int, WORD> cacheMissed;
    Faltrix::FormatFor<DWORD> addHeadersFailed;
    Faltrix::FormatFor<DWORD> compressionFailed;
    Faltrix::FormatFor<DWORD> queryFailed;
    Faltrix::FormatFor<DWORD> unexpectedStatus;
    Faltrix::FormatFor<DWORD, const wchar_t*> locationFailed;
    Faltrix::FormatFor<> rangeInvalid;
    Faltrix::FormatFor<DWORD> readFailed;
};

struct HttpTransport {
    const wchar_t* logSource;
    const wchar_t* clientClass;
    const wchar_t* responseClass;
    const wchar_t* agent;
    HttpTexts texts;

    DWORD connectTimeoutOption;
    // The option, with its value, that makes a request decode gzip and deflate.
    DWORD decodingOption;
    DWORD decodingOn;

    BOOL (*addHeaders)(void* request, const wchar_t* headers, DWORD length, DWORD modifiers);
    BOOL (*query)(void* request, DWORD level, void* buffer, DWORD* bytes, DWORD* index);
    BOOL (*read)(void* request, void* buffer, DWORD bytesToRead, DWORD* bytesRead);
    // Waits for a part of the body, or its end, and gives how many bytes a read would get without waiting.
    BOOL (*queryAvailable)(void* request, DWORD* bytes);
    BOOL (*setOption)(void* handle, DWORD option, void* value, DWORD bytes);
    BOOL (*close)(void* handle);

    HttpHandle Own(void* handle) const noexcept { return HttpHandle(handle, {close}); }
    bool SetNumberOption(void* handle, DWORD option, DWORD value) const noexcept;

    // The queries return a Win32 error code and log nothing.
    DWORD QueryNumber(void* request, DWORD level, DWORD& number) const noexcept;
    // Reads the header number `index` of its kind, of any length.
    DWORD QueryText(void* request, DWORD level, DWORD index, std::wstring& text) const;
};

extern const HttpTransport kWinInet;
// Its functions may be called once WinHTTP is bound.
extern const HttpTransport kWinHttp;
