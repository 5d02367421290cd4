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

    // Whether the condition came true in time. With a time-out of 0 or less it is tested once. The time left is read
    // off the performance counter: the tick count moves in steps of many milliseconds, and a sleep that ends just
    // before the next step would otherwise be followed by a run of one-millisecond sleeps.
    template <typename Condition>
    bool waitFor(SlimLock& lock, std::chrono::milliseconds timeout, Condition condition)
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point deadline = Clock::now() + std::min(timeout, kLongestTimeout);
        while (!condition()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            const LONGLONG step = std::min<LONGLONG>(left, INFINITE - 1);
            SleepConditionVariableSRW(&variable_, &lock.lock_, static_cast<DWORD>(step), 0);
        }
        return true;
    }

private:
    // A century, which keeps the deadline within the clock's range.
    static constexpr std::chrono::milliseconds kLongestTimeout = std::chrono::hours(24 * 365 * 100);

    CONDITION_VARIABLE variable_ = CONDITION_VARIABLE_INIT;
};

} // namespace Faltrix
