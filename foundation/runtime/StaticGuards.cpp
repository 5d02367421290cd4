// The calls that the compiler puts around the first use of a function's static variable (Itanium C++ ABI, section
// 3.3.3). The run-time library's own go through its thread library, which keeps a TLS index and handles after unload.
#include "foundation/win/ConditionVariable.h"

#include <cxxabi.h>

#include <atomic>
#include <mutex>

namespace {

// Compiled code tests the guard's first byte without the lock; the other bytes are ours.
constexpr abi::__guard kUntouched = 0;
constexpr abi::__guard kDone = 0x1;
constexpr abi::__guard kUnderWay = 0x100;

constinit Faltrix::SlimLock g_lock;
constinit Faltrix::ConditionVariable g_settled;

void Settle(abi::__guard& guard, abi::__guard state) noexcept
{
    const std::scoped_lock lock(g_lock);
    std::atomic_ref(guard).store(state, std::memory_order_release);
    g_settled.notifyAll();
}

} // namespace

int abi::__cxa_guard_acquire(__guard* guard)
{
    const std::scoped_lock lock(g_lock);
    g_settled.wait(g_lock, [&] { return *guard != kUnderWay; });
    if (*guard == kDone)
        return 0;
    std::atomic_ref(*guard).store(kUnderWay, std::memory_order_relaxed);
    return 1;
}

void abi::__cxa_guard_release(__guard* guard) noexcept
{
    Settle(*guard, kDone);
}

void abi::__cxa_guard_abort(__guard* guard) noexcept
{
    Settle(*guard, kUntouched);
}
