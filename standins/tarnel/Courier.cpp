#include "standins/tarnel/Courier.h"

#include <mutex>
#include <stdexcept>

namespace Tarnel {

Courier::~Courier()
{
    {
        const std::scoped_lock lock(lock_);
        stopping_ = true;
        queue_.clear();
        wake();
        progress_.notifyAll();
    }
    if (thread_)
        WaitForSingleObject(thread_.get(), INFINITE);
}

void Courier::post(Delivery delivery, std::chrono::milliseconds delay)
{
    if (!thread_)
        thread_.reset(CreateThread(nullptr, 0, run, this, 0, &threadId_));
    if (!thread_)
        throw std::runtime_error("The bus could not start a thread.");

    queue_.emplace(delay.count() > 0 ? GetTickCount64() + delay.count() : kAtOnce, std::move(delivery));
    wake();
}

void Courier::answer(uint64_t requestId, const std::shared_ptr<Envelope>& reply)
{
    const auto waiting = std::ranges::find_if(
        queue_, [&](const auto& entry) { return entry.second.requestId == requestId && !entry.second.envelope; });
    if (waiting == queue_.end())
        return;

    auto entry = queue_.extract(waiting);
    entry.key() = kAtOnce;
    entry.mapped().envelope = reply;
    queue_.insert(std::move(entry));
    wake();
}

void Courier::cancel(uintptr_t recipient)
{
    std::erase_if(queue_, [&](const auto& entry) { return entry.second.recipient == recipient; });
    progress_.notifyAll();
    if (!isCurrentThread())
        progress_.wait(lock_, [&] { return !running_ || running_->recipient != recipient; });
}

DWORD Courier::run(void* courier) noexcept
{
    Courier& self = *static_cast<Courier*>(courier);
    const std::scoped_lock lock(self.lock_);
    while (!self.stopping_) {
        if (self.hasDueDelivery())
            self.deliverNext();
        else
            self.waitForWork();
    }
    return 0;
}

bool Courier::hasDueDelivery() const
{
    return !queue_.empty() && queue_.begin()->first <= GetTickCount64();
}

void Courier::wake()
{
    woken_ = true;
    work_.notifyAll();
}

void Courier::waitForWork()
{
    using std::chrono::milliseconds;
    const auto timeout = queue_.empty() ? milliseconds::max() : milliseconds(queue_.begin()->first - GetTickCount64());
    woken_ = false;
    work_.waitFor(lock_, timeout, [this] { return woken_; });
}

void Courier::deliverNext()
{
    const auto entry = queue_.extract(queue_.begin());
    const Delivery& delivery = entry.mapped();
    Envelope* const envelope = delivery.envelope.get();

    running_ = &delivery;
    lock_.unlock();
    const MODULE_STATUS status = delivery.callback(envelope);
    lock_.lock();
    running_ = nullptr;

    if (envelope && (!envelope->outcome || *envelope->outcome == MODULE_STATUS_SUCCESS))
        envelope->outcome = status;
    progress_.notifyAll();
}

} // namespace Tarnel
