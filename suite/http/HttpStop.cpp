#include "suite/http/HttpStop.h"

#include <mutex>
#include <new>

HttpStop::Ticket HttpStop::Begin()
{
    const std::scoped_lock locked(lock_);
    if (!stopped_) {
        Faltrix::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!event)
            throw std::bad_alloc();
        if (closed_)
            SetEvent(event.get());
        stopped_ = std::make_shared<const Faltrix::UniqueHandle>(std::move(event));
    }
    return Ticket(stopped_);
}

void HttpStop::Stop() noexcept
{
    const std::scoped_lock locked(lock_);
    if (stopped_)
        SetEvent(stopped_->get());
    if (!closed_)
        stopped_.reset();
}

void HttpStop::Close() noexcept
{
    const std::scoped_lock locked(lock_);
    closed_ = true;
    if (stopped_)
        SetEvent(stopped_->get());
}
