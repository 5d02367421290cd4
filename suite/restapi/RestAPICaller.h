// One signed GET against the suite's public web API. It keeps no state, so any thread may call it; a call blocks until
// the service has answered, the transport has given up, or the call's work is stopped.
#pragma once

#include "suite/http/HttpStop.h"

#include <windows.h>

#include <string>

class RestAPICallerGet {
public:
    static constexpr size_t kMaxReplyBytes = 1024 * 1024;

    // The body of a 200 reply, tried for twice. Every failure is logged and gives an empty text, running out of memory
    // too. With a ticket, the stop of its work ends the call, and no further try is made.
    static std::wstring callRESTAPIGet(const std::wstring& url, const HttpStop::Ticket* ticket = nullptr);

    // One try; returns a Win32 code. `reply` and `status` are written only when a whole body was read.
    static DWORD HttpGetData(const std::wstring& url, const std::wstring& headers, std::wstring& reply, DWORD& status,
                             const HttpStop::Ticket* ticket = nullptr);

    // Logs the outcome, and empties the reply unless the status is 200.
    static void ValidateHttpGETData(DWORD error, std::wstring& reply, DWORD status);
};
