// The leak checks are only as good as these counts, so each must see what is taken and see it given back.
#include "tests/support/ResourceUsage.h"

#include "foundation/win/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace Testing;

struct FreeBlock {
    void operator()(void* block) const { std::free(block); }
};

struct HeapBlock {
    void operator()(void* block) const { HeapFree(GetProcessHeap(), 0, block); }
};

// Small blocks, one of a page, and one that a heap hands to the system of its own.
constexpr size_t kSizes[] = {24, 4096, 1 << 20};

// A heap sets up what it then keeps for blocks of a size once it has seen enough of them at the same time.
template <typename Block>
void WarmUp(size_t size, void* (*allocate)(size_t))
{
    std::vector<std::unique_ptr<void, Block>> blocks(std::min<size_t>(256, (4 << 20) / size + 1));
    for (auto& block : blocks)
        block.reset(allocate(size));
}

// Wine's own threads take and give back a few bytes of the process heap now and then, so a count that does not come
// back at once is taken again, a few times at the most.
constexpr int kTries = 5;

TEST(ResourceUsage, SeesEachBlockFromMallocComeAndGo)
{
    for (const size_t size : kSizes) {
        SCOPED_TRACE(size);
        WarmUp<FreeBlock>(size, std::malloc);
        bool given = false;
        for (int attempt = 0; attempt < kTries && !given; ++attempt) {
            const size_t heap = HeapBytesInUse();
            const size_t fromMalloc = MallocBytesInUse();
            std::unique_ptr<void, FreeBlock> block(std::malloc(size));
            ASSERT_TRUE(block);
            const size_t heapWithBlock = HeapBytesInUse();
            const size_t fromMallocWithBlock = MallocBytesInUse();
            block.reset();

            EXPECT_GE(heapWithBlock, heap + size);
            EXPECT_GE(fromMallocWithBlock, fromMalloc + size);
            given = HeapBytesInUse() == heap && MallocBytesInUse() == fromMalloc;
        }
        EXPECT_TRUE(given) << "The counts did not come back once the block was freed.";
    }
}

TEST(ResourceUsage, SeesEachBlockOfTheProcessHeapComeAndGo)
{
    for (const size_t size : kSizes) {
        SCOPED_TRACE(size);
        WarmUp<HeapBlock>(size, [](size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); });
        bool given = false;
        for (int attempt = 0; attempt < kTries && !given; ++attempt) {
            const size_t heap = HeapBytesInUse();
            std::unique_ptr<void, HeapBlock> block(HeapAlloc(GetProcessHeap(), 0, size));
            ASSERT_TRUE(block);
            const size_t heapWithBlock = HeapBytesInUse();
            block.reset();

            EXPECT_GE(heapWithBlock, heap + size);
            given = HeapBytesInUse() == heap;
        }
        EXPECT_TRUE(given) << "The count did not come back once the block was freed.";
    }
}

TEST(ResourceUsage, CountsEachOpenHandleAndKey)
{
    const size_t handles = OpenHandleCount();
    size_t withThem = 0;
    {
        const Faltrix::UniqueHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        Faltrix::UniqueKey key;
        ASSERT_TRUE(event);
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ, key.put()), ERROR_SUCCESS);
        withThem = OpenHandleCount();
    }
    EXPECT_EQ(withThem, handles + 2);
    EXPECT_EQ(OpenHandleCount(), handles);
}

} // namespace
