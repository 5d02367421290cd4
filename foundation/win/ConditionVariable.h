// Waiting for a condition that a SlimLock guards. It never allocates, and setting the clock does not affect it.
#pragma once

#include "foundation/win/Locks.h"

#include <algorithm>
#include <chrono>

namespace Faltrix {

// The waits expect the lock to be held exclusively, and hold it again when they return.
class ConditionVariable {
public:
    constexpr ConditionVariable() = default;
    ConditionVariable(const ConditionVariable&) = delete;
    ConditionVariable& operator=(const ConditionVariable&) = delete;

    void notifyAll() noexcept { WakeAllConditionVariable(&variable_); }

    template <typename Condition>
    void wait(SlimLock& lock, Condition condition)
    {
        while (!condition())
            SleepConditionVariableSRW(&variable_, &lock.lock_, INFINITE, 0);
    }

    // Whether the condition came true in time. With a time-out of 0 or less it is tested once.
    template <typename Condition>
    bool waitFor(SlimLock& lock, std::chrono::milliseconds timeout, Condition condition)
    {
        const ULONGLONG start = GetTickCount64();
        while (!condition()) {
            const auto elapsed = static_cast<LONGLONG>(GetTickCount64() - start);
            if (elapsed >= timeout.count())
                return false;
            const LONGLONG step = std::min<LONGLONG>(timeout.count() - elapsed, INFINITE - 1);
            SleepConditionVariableSRW(&variable_, &lock.lock_, static_cast<DWORD>(step), 0);
        }
        return true;
    }

private:
    CONDITION_VARIABLE variable_ = CONDITION_VARIABLE_INIT;
};

} // namespace Faltrix
