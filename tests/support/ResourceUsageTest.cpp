// The leak checks are only as good as these counts, so each must see what is taken and see it given back.
#include "tests/support/ResourceUsage.h"

#include "foundation/win/Handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <initializer_list>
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

// Allocates a block and frees it again: each count must grow by at least its size, and come back once it is freed.
// Wine's own threads take and give back a few bytes of the process heap now and then, so a count that does not come
// back at once is taken again, a few times at the most.
template <typename Block>
void ExpectCountsToFollowABlock(size_t size, void* (*allocate)(size_t), std::initializer_list<size_t (*)()> counts)
{
    // Fixed arrays, since memory taken for the counts would be counted.
    constexpr size_t kMostCounts = 2;
    constexpr int kTries = 5;
    ASSERT_LE(counts.size(), kMostCounts);
    const auto take = [&] {
        std::array<size_t, kMostCounts> taken{};
        std::ranges::transform(counts, taken.begin(), [](const auto count) { return count(); });
        return taken;
    };

    WarmUp<Block>(size, allocate);
    bool given = false;
    for (int attempt = 0; attempt < kTries && !given; ++attempt) {
        const auto before = take();
        std::unique_ptr<void, Block> block(allocate(size));
        ASSERT_TRUE(block);
        const auto withBlock = take();
        block.reset();

        for (size_t index = 0; index < counts.size(); ++index)
            EXPECT_GE(withBlock[index], before[index] + size) << "count " << index;
        given = take() == before;
    }
    EXPECT_TRUE(given) << "The counts did not come back once the block was freed.";
}

TEST(ResourceUsage, SeesEachBlockFromMallocComeAndGo)
{
    for (const size_t size : kSizes) {
        SCOPED_TRACE(size);
        ExpectCountsToFollowABlock<FreeBlock>(size, std::malloc, {HeapBytesInUse, MallocBytesInUse});
    }
}

TEST(ResourceUsage, SeesEachBlockOfTheProcessHeapComeAndGo)
{
    for (const size_t size : kSizes) {
        SCOPED_TRACE(size);
        ExpectCountsToFollowABlock<HeapBlock>(size, [](size_t bytes) { return HeapAlloc(GetProcessHeap(), 0, bytes); },
                                              {HeapBytesInUse});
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
