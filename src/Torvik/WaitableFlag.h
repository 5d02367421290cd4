// A flag that one thread sleeps on until another sets it. Any thread may use it, and nothing in it can fail.
#pragma once

#include "foundation/win/ConditionVariable.h"

#include <mutex>

namespace Quenra {

class WaitableFlag {
public:
    void set() noexcept
    {
        store(true);
        changed_.notifyAll();
    }

    void clear() noexcept { store(false); }

    // Whether the flag was set in time. One that is set already ends the wait at once.
    bool waitFor(std::chrono::milliseconds timeout) noexcept
    {
        const std::scoped_lock guard(lock_);
        return changed_.waitFor(lock_, timeout, [this] { return isSet_; });
    }

private:
    void store(bool value) noexcept
    {
        const std::scoped_lock guard(lock_);
        isSet_ = value;
    }

    Faltrix::SlimLock lock_;
    Faltrix::ConditionVariable changed_;
    bool isSet_ = false;
};

} // namespace Quenra
