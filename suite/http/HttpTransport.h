// What the code shared by the two clients needs to know of WinINet or WinHTTP. There is one constant for each.
//
// <wininet.h> and <winhttp.h> can't be included together, so no shared header includes either. Shared sources use
// WinINet's names for the query levels, header modifiers, time-outs and errors of SHARED_HTTP_NUMBERS, whose numbers
// are WinHTTP's too. ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR, which both clients return, is WinINet's alone: WinHTTP has
// no error of that number.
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

// WinINet's name, WinHTTP's name, and the number that both give it, a row for each number that the shared sources pass
// to either stack. Each client's source checks its own header's names against the numbers.
#define SHARED_HTTP_NUMBERS(ROW)                                                                                       \
    ROW(HTTP_QUERY_CONTENT_TYPE, WINHTTP_QUERY_CONTENT_TYPE, 1)                                                        \
    ROW(HTTP_QUERY_CONTENT_LENGTH, WINHTTP_QUERY_CONTENT_LENGTH, 5)                                                    \
    ROW(HTTP_QUERY_LAST_MODIFIED, WINHTTP_QUERY_LAST_MODIFIED, 11)                                                     \
    ROW(HTTP_QUERY_STATUS_CODE, WINHTTP_QUERY_STATUS_CODE, 19)                                                         \
    ROW(HTTP_QUERY_CONTENT_ENCODING, WINHTTP_QUERY_CONTENT_ENCODING, 29)                                               \
    ROW(HTTP_QUERY_LOCATION, WINHTTP_QUERY_LOCATION, 33)                                                               \
    ROW(HTTP_QUERY_CONTENT_RANGE, WINHTTP_QUERY_CONTENT_RANGE, 53)                                                     \
    ROW(HTTP_QUERY_FLAG_NUMBER, WINHTTP_QUERY_FLAG_NUMBER, 0x20000000)                                                 \
    ROW(HTTP_QUERY_FLAG_SYSTEMTIME, WINHTTP_QUERY_FLAG_SYSTEMTIME, 0x40000000)                                         \
    ROW(HTTP_ADDREQ_FLAG_ADD, WINHTTP_ADDREQ_FLAG_ADD, 0x20000000)                                                     \
    ROW(HTTP_ADDREQ_FLAG_REPLACE, WINHTTP_ADDREQ_FLAG_REPLACE, 0x80000000)                                             \
    ROW(INTERNET_OPTION_SEND_TIMEOUT, WINHTTP_OPTION_SEND_TIMEOUT, 5)                                                  \
    ROW(INTERNET_OPTION_RECEIVE_TIMEOUT, WINHTTP_OPTION_RECEIVE_TIMEOUT, 6)                                            \
    ROW(ERROR_INTERNET_TIMEOUT, ERROR_WINHTTP_TIMEOUT, 12002)                                                          \
    ROW(ERROR_INTERNET_INTERNAL_ERROR, ERROR_WINHTTP_INTERNAL_ERROR, 12004)                                            \
    ROW(ERROR_INTERNET_INVALID_URL, ERROR_WINHTTP_INVALID_URL, 12005)                                                  \
    ROW(ERROR_INTERNET_OPERATION_CANCELLED, ERROR_WINHTTP_OPERATION_CANCELLED, 12017)                                  \
    ROW(ERROR_HTTP_INVALID_SERVER_RESPONSE, ERROR_WINHTTP_INVALID_SERVER_RESPONSE, 12152)                              \
    ROW(ERROR_HTTP_REDIRECT_FAILED, ERROR_WINHTTP_REDIRECT_FAILED, 12156)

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
