#include "tests/framework/AllocationFailure.h"

#include "tests/support/ResourceUsage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<DWORD> failingThread = 0;
int allocationsToFailure = 0;

} // namespace

void* operator new(size_t size)
{
    const bool fail = failingThread == GetCurrentThreadId() && --allocationsToFailure == 0;
    void* const block = fail ? nullptr : std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    std::free(block);
}

int Testing::FailEachAllocationOf(const std::function<void()>& action)
{
    // The first exception of a thread takes memory that stays.
    EXPECT_ANY_THROW(throw std::bad_alloc());

    for (int number = 1;; ++number) {
        const size_t before = HeapBytesInUse();
        bool threw = false;
        allocationsToFailure = number;
        failingThread = GetCurrentThreadId();
        try {
            action();
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        failingThread = 0;
        if (allocationsToFailure > 0)
            return number - 1;

        const size_t after = HeapBytesInUse();
        EXPECT_TRUE(threw) << "allocation " << number;
        EXPECT_EQ(after, before) << "allocation " << number;
    }
}
