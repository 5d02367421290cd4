// Counts the calls of operator new, which AllocationCount.cpp replaces for the whole program. The DLLs keep their own.
#pragma once

#include <cstddef>

namespace Bench {

// Exact as long as only one thread allocates.
size_t AllocationCount();

} // namespace Bench
