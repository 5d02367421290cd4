// Makes operator new fail, and looks into the blocks that operator delete is given back. Linking allocation_failure
// replaces both operators for the whole test program.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Testing {

enum class Threads { Calling, All };

// Runs the action with one allocation failing, the first being number 1, and tells whether that one was reached. What
// the stand-ins allocate as their Standin::OwnWork does not count.
bool FailAllocation(int number, Threads threads, const std::function<void()>& action);

struct AllocationSurvey {
    int count;
    std::vector<int> firstOfEachPath;
};

// Runs the action and numbers the allocations of all threads as FailAllocation would. Two allocations are on the same
// path when the innermost `depth` frames of their stacks are the same, as those of a loop's rounds are.
AllocationSurvey SurveyAllocations(int depth, const std::function<void()>& action);

// Runs the action with its first allocation failing, then with its second, and so on, until a run meets no failure.
// Each of the other runs must end in std::bad_alloc and give back all it took. Other threads are not affected.
// Returns the number of allocations that were made to fail.
int FailEachAllocationOf(const std::function<void()>& action);

// Runs the action and counts the blocks, of all threads, that were given back to operator delete while they still held
// one of the byte strings: a secret that was not wiped first.
int FreedBlocksHolding(const std::vector<std::string>& patterns, const std::function<void()>& action);

} // namespace Testing
