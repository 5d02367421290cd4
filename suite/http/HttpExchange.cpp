#include "suite/http/HttpExchange.h"

#include "foundation/win/Module.h"

#include <wininet.h>

#include <array>
#include <mutex>

namespace {

// Guards what the owners and their helpers share. It needs no construction, so a helper that outlives the unloading of
// its owner's module still finds it.
constinit Faltrix::SlimLock helperLock;

DWORD AvailableData(const HttpTransport& transport, void* request, DWORD& bytes) noexcept
{
    return transport.queryAvailable(request, &bytes) ? ERROR_SUCCESS : LastFailure();
}

} // namespace

// What the owner and the helper share, on the helper's stack. The fields are read and written under helperLock.
struct HttpExchange::Helper {
    enum class State { Idle, Posted, Calling, Done };

    // The helper's own, and closed when it ends.
    Faltrix::UniqueHandle posted;
    Faltrix::UniqueHandle done;

    State state = State::Idle;
    // Set by the owner as it goes: the helper makes no further call, and ends once the one in hand returns.
    bool left = false;
    const HttpTransport* transport = nullptr;
    Call call = nullptr;
    void* request = nullptr;
    DWORD error = ERROR_SUCCESS;
    DWORD number = 0;
};

struct HttpExchange::Launch {
    HMODULE module;
    // The owner's. Set by the helper once `helper` is written, after which the helper doesn't look at the launch again.
    HANDLE started;
    // Null when the helper could not be set up.
    Helper* helper = nullptr;
};

DWORD WINAPI HttpExchange::RunHelper(void* launch) noexcept
{
    // The thread ends here, and nothing on its stack is destroyed after this.
    FreeLibraryAndExitThread(RunCalls(*static_cast<Launch*>(launch)), 0);
}

HMODULE HttpExchange::RunCalls(Launch& launch) noexcept
{
    const HMODULE module = launch.module;
    Helper helper;
    helper.posted.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    helper.done.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    {
        const std::scoped_lock locked(helperLock);
        if (helper.posted && helper.done)
            launch.helper = &helper;
        SetEvent(launch.started);
    }
    if (!helper.posted || !helper.done)
        return module;

    for (;;) {
        WaitForSingleObject(helper.posted.get(), INFINITE);
        std::unique_lock locked(helperLock);
        if (helper.left)
            return module;
        if (helper.state != Helper::State::Posted)
            continue;
        helper.state = Helper::State::Calling;
        const HttpTransport& transport = *helper.transport;
        const Call call = helper.call;
        void* const request = helper.request;
        locked.unlock();

        DWORD number = 0;
        const DWORD error = call(transport, request, number);

        locked.lock();
        if (helper.left)
            return module;
        helper.error = error;
        helper.number = number;
        helper.state = Helper::State::Done;
        SetEvent(helper.done.get());
    }
}

HttpExchange::HttpExchange(const HttpTransport& transport, HttpHandle request, const HttpStop::Ticket* ticket) noexcept
    : transport_(transport), ticket_(ticket), request_(std::move(request))
{}

HttpExchange::~HttpExchange()
{
    if (!helper_)
        return;
    {
        const std::scoped_lock locked(helperLock);
        helper_->left = true;
        SetEvent(helper_->posted.get());
    }
    // It has no call in hand, so it ends at once.
    WaitForSingleObject(helperThread_.get(), INFINITE);
}

DWORD HttpExchange::Wait(Call call, DWORD& number) noexcept
{
    number = 0;
    if (ended_)
        return ended_;
    if (deadline_ == 0)
        deadline_ = GetTickCount64() + kHttpTimeoutMilliseconds;
    if (const DWORD reason = Overdue(GetTickCount64()))
        return EndEarly(reason);
    if (!helper_ && !StartHelper())
        return call(transport_, request_.get(), number);

    {
        const std::scoped_lock locked(helperLock);
        helper_->state = Helper::State::Posted;
        helper_->transport = &transport_;
        helper_->call = call;
        helper_->request = request_.get();
        SetEvent(helper_->posted.get());
    }
    DWORD error = ERROR_SUCCESS;
    if (const DWORD reason = AwaitCall(error, number))
        return EndEarly(reason);
    return error;
}

DWORD HttpExchange::AwaitCall(DWORD& error, DWORD& number) noexcept
{
    const std::array<HANDLE, 2> events = {helper_->done.get(), ticket_ ? ticket_->Event() : nullptr};
    const DWORD count = ticket_ ? 2 : 1;
    for (;;) {
        const uint64_t now = GetTickCount64();
        DWORD reason = Overdue(now);
        if (!reason) {
            const DWORD timeout = static_cast<DWORD>(deadline_ - now);
            if (WaitForMultipleObjects(count, events.data(), FALSE, timeout) == WAIT_FAILED)
                reason = LastFailure();
        }

        const std::scoped_lock locked(helperLock);
        // A call that has come back counts, even when the stop came meanwhile.
        if (helper_->state == Helper::State::Done) {
            helper_->state = Helper::State::Idle;
            error = helper_->error;
            number = helper_->number;
            return ERROR_SUCCESS;
        }
        if (reason) {
            helper_->left = true;
            SetEvent(helper_->posted.get());
            helper_ = nullptr;
            helperThread_.reset();
            return reason;
        }
    }
}

DWORD HttpExchange::WaitForData(DWORD& bytes) noexcept
{
    return Wait(AvailableData, bytes);
}

DWORD HttpExchange::Overdue(uint64_t now) const noexcept
{
    if (ticket_ && ticket_->IsStopped())
        return ERROR_INTERNET_OPERATION_CANCELLED;
    return now >= deadline_ ? ERROR_INTERNET_TIMEOUT : ERROR_SUCCESS;
}

DWORD HttpExchange::EndEarly(DWORD reason) noexcept
{
    ended_ = reason;
    constexpr wchar_t kFunction[] = L"HttpExchange::Wait";
    if (reason == ERROR_INTERNET_TIMEOUT)
        LOG_FROM(transport_.logSource, LOG_ERROR, kFunction, L"The reply took more than %lu ms in all",
                 kHttpTimeoutMilliseconds);
    else if (reason == ERROR_INTERNET_OPERATION_CANCELLED)
        LOG_FROM(transport_.logSource, LOG_INFORMATION, kFunction, L"The request was stopped");
    else
        LOG_FROM(transport_.logSource, LOG_ERROR, kFunction, L"The wait for the server failed with error %lu", reason);
    // Windows ends the helper's call with this.
    request_.reset();
    return reason;
}

bool HttpExchange::StartHelper() noexcept
{
    Faltrix::UniqueModule module = Faltrix::HoldThisModule();
    const Faltrix::UniqueHandle started(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Launch launch{module.get(), started.get()};
    Faltrix::UniqueHandle thread(module && started ? CreateThread(nullptr, 0, RunHelper, &launch, 0, nullptr)
                                                   : nullptr);
    if (thread) {
        // The helper gives the module back as it ends.
        static_cast<void>(module.release());
        WaitForSingleObject(started.get(), INFINITE);
        const std::scoped_lock locked(helperLock);
        helper_ = launch.helper;
    }
    if (!helper_) {
        const DWORD error = thread ? ERROR_NOT_ENOUGH_MEMORY : LastFailure();
        LOG_FROM(transport_.logSource, LOG_ERROR, L"HttpExchange::Wait",
                 L"No thread to wait on the server, error %lu; the call waits with no regard for time or a stop",
                 error);
        return false;
    }
    helperThread_ = std::move(thread);
    return true;
}
