// A thread of the stand-in bus with its queue of callbacks to make. The bus's one lock guards it: every function but
// the destructor expects that lock to be held, and the callbacks run without it.
#pragma once

#include "foundation/win/ConditionVariable.h"
#include "foundation/win/Handles.h"
#include "framework/contract/MessageBusFunctions.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace Tarnel {

// A message on its way, shared by all its deliveries.
struct Envelope {
    MessageHeader header;
    std::wstring name;
    std::wstring sender;
    std::wstring payload;
    // What its callbacks have returned so far; the first failure stays.
    std::optional<MODULE_STATUS> outcome = {};
};

struct Delivery {
    // What it can be cancelled by: a subscription's id, or a reply function's address.
    uintptr_t recipient;
    std::function<MODULE_STATUS(const Envelope*)> callback;
    // Empty for a request that has no reply yet.
    std::shared_ptr<Envelope> envelope;
    uint64_t requestId = 0;
};

class Courier {
public:
    // `progress` is notified whenever a delivery has ended or was dropped.
    Courier(Faltrix::SlimLock& lock, Faltrix::ConditionVariable& progress) : lock_(lock), progress_(progress) {}
    // Drops what is queued and waits for the thread's end.
    ~Courier();

    // Deliveries without a delay keep their order. The first one starts the thread.
    void post(Delivery delivery, std::chrono::milliseconds delay = {});

    // Gives a waiting request its reply and makes it due. A request that is not here is ignored.
    void answer(uint64_t requestId, const std::shared_ptr<Envelope>& reply);

    // Drops the recipient's deliveries, and waits for a running one unless that is the caller.
    void cancel(uintptr_t recipient);

    bool isIdle() const { return !running_ && !hasDueDelivery(); }
    bool isCurrentThread() const { return threadId_ == GetCurrentThreadId(); }
    size_t queued() const { return queue_.size(); }

private:
    static constexpr ULONGLONG kAtOnce = 0;

    static DWORD WINAPI run(void* courier) noexcept;
    bool hasDueDelivery() const;
    void wake();
    void waitForWork();
    void deliverNext();

    Faltrix::SlimLock& lock_;
    Faltrix::ConditionVariable& progress_;
    Faltrix::ConditionVariable work_;
    std::multimap<ULONGLONG, Delivery> queue_; // by the tick count at which they are due
    const Delivery* running_ = nullptr;
    bool woken_ = false;
    bool stopping_ = false;
    DWORD threadId_ = 0;
    Faltrix::UniqueHandle thread_;
};

} // namespace Tarnel
