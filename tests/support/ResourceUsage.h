// What the process holds right now, for leak checks: take it after a warm-up and compare it afterwards.
#pragma once

#include <cstddef>

namespace Testing {

// The bytes in use on all heaps of the process.
size_t HeapBytesInUse();

// The part of those that came from malloc and operator new, in the program or in any DLL that we build.
size_t MallocBytesInUse();

// Open kernel handles, registry keys among them.
size_t OpenHandleCount();

} // namespace Testing
