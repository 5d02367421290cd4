#include "tests/support/ResourceUsage.h"

#include <windows.h>

#include <malloc.h>

#include <algorithm>
#include <array>
#include <span>

namespace Testing {

namespace {

size_t BytesInUse(HANDLE heap)
{
    size_t bytes = 0;
    HeapLock(heap);
    for (PROCESS_HEAP_ENTRY entry{}; HeapWalk(heap, &entry);) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY)
            bytes += entry.cbData;
    }
    HeapUnlock(heap);
    return bytes;
}

} // namespace

size_t HeapBytesInUse()
{
    std::array<HANDLE, 64> heaps;
    const size_t count = std::min<size_t>(GetProcessHeaps(heaps.size(), heaps.data()), heaps.size());

    size_t bytes = 0;
    for (const HANDLE heap : std::span(heaps.data(), count))
        bytes += BytesInUse(heap);
    return bytes;
}

size_t MallocBytesInUse()
{
    return BytesInUse(reinterpret_cast<HANDLE>(_get_heap_handle()));
}

size_t OpenHandleCount()
{
    // Wine's GetProcessHandleCount always says 0. Handles are multiples of 4 and the lowest free one is handed out
    // first, so a long run of unused values is the end of the table.
    constexpr size_t kLongestGap = 512;
    size_t count = 0;
    for (size_t value = 4, gap = 0; gap < kLongestGap; value += 4) {
        DWORD flags = 0;
        const bool open = GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags);
        count += open;
        gap = open ? 0 : gap + 1;
    }
    return count;
}

} // namespace Testing
