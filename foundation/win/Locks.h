// Windows locks in the shape that std::scoped_lock and std::shared_lock expect.
#pragma once

#include <windows.h>

namespace Faltrix {

// Recursive.
class CriticalSection {
public:
    CriticalSection() noexcept
    {
        if (!InitializeCriticalSectionAndSpinCount(&section_, kSpinCount))
            InitializeCriticalSection(&section_);
    }
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;
    ~CriticalSection() { DeleteCriticalSection(&section_); }

    void lock() noexcept { EnterCriticalSection(&section_); }
    void unlock() noexcept { LeaveCriticalSection(&section_); }

private:
    static constexpr DWORD kSpinCount = 4000;
    CRITICAL_SECTION section_;
};

// A reader/writer lock, not recursive. It needs neither construction nor destruction at run time, so a global one is
// usable for as long as the DLL is mapped.
class SlimLock {
public:
    constexpr SlimLock() = default;
    SlimLock(const SlimLock&) = delete;
    SlimLock& operator=(const SlimLock&) = delete;

    void lock() noexcept { AcquireSRWLockExclusive(&lock_); }
    void unlock() noexcept { ReleaseSRWLockExclusive(&lock_); }
    void lock_shared() noexcept { AcquireSRWLockShared(&lock_); }
    void unlock_shared() noexcept { ReleaseSRWLockShared(&lock_); }

private:
    friend class ConditionVariable;

    SRWLOCK lock_ = SRWLOCK_INIT;
};

// Waits for a mutex that other processes share, and holds it for the scope. The scope runs without it when the handle
// is null or the wait runs out: a stuck process must not stall the host for good.
class TimedMutexLock {
public:
    TimedMutexLock(HANDLE mutex, DWORD milliseconds) noexcept
    {
        const DWORD result = mutex ? WaitForSingleObject(mutex, milliseconds) : WAIT_FAILED;
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
            held_ = mutex;
    }
    TimedMutexLock(const TimedMutexLock&) = delete;
    TimedMutexLock& operator=(const TimedMutexLock&) = delete;

    ~TimedMutexLock()
    {
        if (held_)
            ReleaseMutex(held_);
    }

private:
    HANDLE held_ = nullptr;
};

} // namespace Faltrix
