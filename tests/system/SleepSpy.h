// Sees a loaded DLL's threads go to sleep on a condition variable, by standing in its import table for as long as the
// object lives. One at a time.
#pragma once

#include "tests/support/ImportPatch.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace Testing {

class SleepSpy {
public:
    explicit SleepSpy(HMODULE dll) : sleep_(dll, L"kernel32.dll", "SleepConditionVariableSRW", Record)
    {
        current_ = this;
    }

    // The time-outs, in milliseconds, of all sleeps so far, once there are `count` or the time is up.
    std::vector<DWORD> waitForSleeps(size_t count, std::chrono::milliseconds patience = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        recorded_.wait_for(lock, patience, [&] { return timeouts_.size() >= count; });
        return timeouts_;
    }

    // How many of the sleeps were ended by another thread, and not by their time-out.
    size_t wakeUps() const { return wakeUps_; }

private:
    static BOOL WINAPI Record(CONDITION_VARIABLE* condition, SRWLOCK* lock, DWORD milliseconds, ULONG flags)
    {
        {
            const std::scoped_lock guard(current_->mutex_);
            current_->timeouts_.push_back(milliseconds);
            current_->recorded_.notify_all();
        }
        const BOOL woken = SleepConditionVariableSRW(condition, lock, milliseconds, flags);
        current_->wakeUps_ += woken ? 1 : 0;
        return woken;
    }

    static inline SleepSpy* current_ = nullptr;

    std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<DWORD> timeouts_;
    std::atomic<size_t> wakeUps_ = 0;
    ImportPatch<decltype(SleepConditionVariableSRW)> sleep_;
};

} // namespace Testing
