// One request of an HTTP client, from its sending to the end of its reply. It owns the request's handle, gives the
// reply as a whole the transport's time-out, and, with a ticket, ends when the work that the ticket belongs to is
// stopped (HttpStop.h). Used by one thread at a time, besides its helper.
//
// The calls that wait on the server run on a helper thread, while the owner waits for the call, the deadline or the
// stop. When the deadline or the stop comes first, the owner leaves the helper to its call and closes the handle, as
// the stacks document for ending a call that waits: Windows ends it then. Wine's stacks let it run on until the server
// sends more or the time-out for one read runs out. So the helper holds the DLL, keeps all it shares with the owner on
// its own stack, and once the owner has gone it touches nothing but the call in hand: whenever that returns, the
// helper ends without a trace.
//
// The handle is closed once, by the owner: when the exchange ends early or when it is destroyed. Under one lock the
// helper marks a call as begun and the owner marks itself gone, and a helper that finds the owner gone begins no call;
// so the close can only meet a call that was begun before the owner went, which is the call it is meant to end.
#pragma once

#include "foundation/win/Handles.h"
#include "suite/http/HttpStop.h"
#include "suite/http/HttpTransport.h"

#include <cstdint>

class HttpExchange {
public:
    // A call that may wait on the server. It returns a Win32 error code, and may give a number. It must not read the
    // owner's memory, for it may go on after the owner has left it.
    using Call = DWORD (*)(const HttpTransport& transport, void* request, DWORD& number) noexcept;

    // With no ticket, only the deadline ends the exchange early.
    HttpExchange(const HttpTransport& transport, HttpHandle request, const HttpStop::Ticket* ticket) noexcept;
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
    ~HttpExchange();

    // Null once the exchange has ended early, so that every later call on it fails.
    void* get() const noexcept { return request_.get(); }

    // Runs the call, unless the reply's time runs out or the work is stopped first, before or while it runs: that
    // gives ERROR_INTERNET_TIMEOUT or ERROR_INTERNET_OPERATION_CANCELLED, as every later call does. The reply's time
    // starts with the first call.
    DWORD Wait(Call call, DWORD& number) noexcept;

    // Waits until a part of the body can be read at once, or its end; gives the number of bytes that can.
    DWORD WaitForData(DWORD& bytes) noexcept;

private:
    struct Helper;
    struct Launch;

    static DWORD WINAPI RunHelper(void* launch) noexcept;
    static HMODULE RunCalls(Launch& launch) noexcept;

    DWORD Overdue(uint64_t now) const noexcept;
    // The reason, or 0 when the call came back meanwhile.
    DWORD AwaitCall(DWORD& error, DWORD& number) noexcept;
    DWORD EndEarly(DWORD reason) noexcept;
    bool StartHelper() noexcept;

    const HttpTransport& transport_;
    const HttpStop::Ticket* const ticket_;
    HttpHandle request_;
    // On the tick count, which may leap ahead in a test. 0 before the first call.
    uint64_t deadline_ = 0;
    DWORD ended_ = ERROR_SUCCESS;
    // Lives on the helper's stack; null while there is no helper, and once the owner has left it.
    Helper* helper_ = nullptr;
    Faltrix::UniqueHandle helperThread_;
};
