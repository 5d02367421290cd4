#include "tests/support/AllocationFailure.h"

#include "foundation/win/ScopeExit.h"
#include "standins/common/Faults.h"
#include "tests/support/ResourceUsage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <unwind.h>

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <set>
#include <string_view>

namespace {

// Passes 0 once, at the allocation that fails.
std::atomic<int> allocationsToFailure = 0;
std::atomic<DWORD> failingThread = 0;

// A hash of the innermost return addresses of each allocation that a survey has seen.
std::array<size_t, 1 << 16> callPaths;
std::atomic<size_t> surveyed = 0;
std::atomic<int> surveyDepth = 0;

size_t HashOfCallPath(int depth)
{
    struct Walk {
        int framesLeft;
        size_t hash;
    } walk{depth, 0};
    _Unwind_Backtrace(
        [](_Unwind_Context* frame, void* context) {
            Walk& walk = *static_cast<Walk*>(context);
            walk.hash = walk.hash * 1'000'003 + _Unwind_GetIP(frame);
            return --walk.framesLeft > 0 ? _URC_NO_REASON : _URC_END_OF_STACK;
        },
        &walk);
    return walk.hash;
}

bool IsDue()
{
    if ((allocationsToFailure <= 0 && surveyDepth == 0) || Standin::OwnWork::IsUnderWay())
        return false;
    if (surveyDepth > 0)
        callPaths.at(surveyed++) = HashOfCallPath(surveyDepth);
    return (failingThread == 0 || failingThread == GetCurrentThreadId()) && --allocationsToFailure == 0;
}

// The byte strings that a freed block must no longer hold, while a watch runs, and the blocks found holding one.
std::atomic<const std::vector<std::string>*> watchedBytes = nullptr;
std::atomic<int> freedHolding = 0;

void NoteIfHolding(void* block) noexcept
{
    const std::vector<std::string>* const patterns = watchedBytes;
    if (!patterns || !block)
        return;
    const std::string_view held(static_cast<const char*>(block), _msize(block));
    for (const std::string& pattern : *patterns) {
        if (held.find(pattern) != held.npos) {
            ++freedHolding;
            return;
        }
    }
}

} // namespace

void* operator new(size_t size)
{
    void* const block = IsDue() ? nullptr : std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void operator delete(void* block) noexcept
{
    NoteIfHolding(block);
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    NoteIfHolding(block);
    std::free(block);
}

bool Testing::FailAllocation(int number, Threads threads, const std::function<void()>& action)
{
    failingThread = threads == Threads::Calling ? GetCurrentThreadId() : 0;
    allocationsToFailure = number;
    const Faltrix::ScopeExit disarm([] { allocationsToFailure = 0; });
    action();
    return allocationsToFailure <= 0;
}

Testing::AllocationSurvey Testing::SurveyAllocations(int depth, const std::function<void()>& action)
{
    surveyed = 0;
    surveyDepth = depth;
    {
        const Faltrix::ScopeExit end([] { surveyDepth = 0; });
        action();
    }

    AllocationSurvey survey{static_cast<int>(surveyed), {}};
    std::set<size_t> seen;
    for (int index = 0; index < survey.count; ++index) {
        if (seen.insert(callPaths[index]).second)
            survey.firstOfEachPath.push_back(index + 1);
    }
    return survey;
}

int Testing::FailEachAllocationOf(const std::function<void()>& action)
{
    // The first exception of a thread takes memory that stays.
    EXPECT_ANY_THROW(throw std::bad_alloc());

    for (int number = 1;; ++number) {
        const size_t before = HeapBytesInUse();
        bool threw = false;
        const bool reached = FailAllocation(number, Threads::Calling, [&] {
            try {
                action();
            } catch (const std::bad_alloc&) {
                threw = true;
            }
        });
        if (!reached)
            return number - 1;

        const size_t after = HeapBytesInUse();
        EXPECT_TRUE(threw) << "allocation " << number;
        EXPECT_EQ(after, before) << "allocation " << number;
    }
}

int Testing::FreedBlocksHolding(const std::vector<std::string>& patterns, const std::function<void()>& action)
{
    freedHolding = 0;
    watchedBytes = &patterns;
    {
        const Faltrix::ScopeExit end([] { watchedBytes = nullptr; });
        action();
    }
    return freedHolding;
}
