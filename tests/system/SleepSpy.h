// Sees a loaded DLL's threads go to sleep on a condition variable, by standing in its import table for as long as the
// object lives. One at a time.
#pragma once

#include "foundation/win/Module.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <span>
#include <vector>

namespace Testing {

class SleepSpy {
public:
    explicit SleepSpy(HMODULE dll)
    {
        auto* const image = reinterpret_cast<BYTE*>(dll);
        const auto* const headers =
            reinterpret_cast<IMAGE_NT_HEADERS*>(image + reinterpret_cast<IMAGE_DOS_HEADER*>(image)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& table = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IAT];
        const std::span imports(reinterpret_cast<Sleep*>(image + table.VirtualAddress), table.Size / sizeof(Sleep));

        const auto found = std::ranges::find(imports, real_);
        if (found == imports.end())
            throw std::runtime_error("The DLL does not import SleepConditionVariableSRW.");
        slot_ = &*found;
        DWORD protection = 0;
        VirtualProtect(slot_, sizeof(Sleep), PAGE_READWRITE, &protection);
        current_ = this;
        *slot_ = Record;
    }
    SleepSpy(const SleepSpy&) = delete;
    SleepSpy& operator=(const SleepSpy&) = delete;
    ~SleepSpy() { *slot_ = real_; }

    // The time-outs, in milliseconds, of all sleeps so far, once there are `count` or the time is up.
    std::vector<DWORD> waitForSleeps(size_t count, std::chrono::milliseconds patience = std::chrono::seconds(20))
    {
        std::unique_lock lock(mutex_);
        recorded_.wait_for(lock, patience, [&] { return timeouts_.size() >= count; });
        return timeouts_;
    }

private:
    using Sleep = decltype(&SleepConditionVariableSRW);

    static BOOL WINAPI Record(CONDITION_VARIABLE* condition, SRWLOCK* lock, DWORD milliseconds, ULONG flags)
    {
        {
            const std::scoped_lock guard(current_->mutex_);
            current_->timeouts_.push_back(milliseconds);
            current_->recorded_.notify_all();
        }
        return current_->real_(condition, lock, milliseconds, flags);
    }

    static inline SleepSpy* current_ = nullptr;

    const Sleep real_ = Faltrix::FindExport<Sleep>(GetModuleHandleW(L"kernel32.dll"), "SleepConditionVariableSRW");
    Sleep* slot_ = nullptr;
    std::mutex mutex_;
    std::condition_variable recorded_;
    std::vector<DWORD> timeouts_;
};

} // namespace Testing
