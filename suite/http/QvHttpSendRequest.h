// The way into the HTTP clients. Any thread may call; a send blocks until the answer's headers have arrived.
//
//     QvHttpResponseRef response;
//     if (const DWORD error = QvHttpSendRequest(url, headers, response.GetAddressOf()))
//         return error;
#pragma once

#include "suite/http/HttpStop.h"
#include "suite/http/IQvHttpResponse.h"

class CQvHttp;
class CQvHttpH;
class CQvHttpRequestData;

// A GET over the transport that the WinHTTP switch selects. `headers` are lines that end in CR LF, or null; a redirect
// to another scheme, host or port goes without them. Returns a Win32 error code, with a response exactly when it is 0.
// Each reply, the reading of its body included, must come within the two minutes that the sessions wait for any part of
// it, or it ends with ERROR_INTERNET_TIMEOUT. With a ticket, the stop of its work ends the request with
// ERROR_INTERNET_OPERATION_CANCELLED; the ticket must outlive the response.
DWORD QvHttpSendRequest(const wchar_t* url, const wchar_t* headers, IQvHttpResponse** response,
                        const HttpStop::Ticket* ticket = nullptr) noexcept;

// The same over one client: CQvHttp (WinINet), which ignores `data`, or CQvHttpH (WinHTTP), which posts it.
template <typename Client>
DWORD QvHttpTSendRequest(const wchar_t* url, const wchar_t* headers, const CQvHttpRequestData* data,
                         IQvHttpResponse** response, const HttpStop::Ticket* ticket = nullptr) noexcept;

// Empties the session caches; a connection in use is closed by its last user. Call it when the module goes away: what
// is still cached when the DLL is unloaded has to be closed under the loader lock, which Windows advises against.
void QvHttpCloseCachedSessions() noexcept;
