#include "framework/bus/CallbackTracker.h"

#include <mutex>

namespace Quenra {

void CallbackTracker::closeWhenIdle() noexcept
{
    const std::scoped_lock lock(lock_);
    closing_ = true;
    idle_.wait(lock_, [this] { return running_ == 0; });
    closed_ = true;
}

bool CallbackTracker::enter() noexcept
{
    const std::scoped_lock lock(lock_);
    if (closed_)
        return false;
    ++running_;
    return true;
}

void CallbackTracker::leave() noexcept
{
    const std::scoped_lock lock(lock_);
    if (--running_ == 0 && closing_)
        idle_.notifyAll();
}

} // namespace Quenra
