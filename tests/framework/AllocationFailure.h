// Makes operator new fail. Linking AllocationFailure.cpp replaces that operator for the whole test program.
#pragma once

#include <functional>

namespace Testing {

// Runs the action with its first allocation failing, then with its second, and so on, until a run meets no failure.
// Each of the other runs must end in std::bad_alloc and give back all it took. Other threads are not affected.
// Returns the number of allocations that were made to fail.
int FailEachAllocationOf(const std::function<void()>& action);

} // namespace Testing
