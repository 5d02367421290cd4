// This program links the same replacements for the C++ run-time library as the DLLs do.
#include "tests/support/ImportPatch.h"
#include "tests/support/Latch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

constexpr int kThreads = 8;

template <typename Body>
void OnManyThreads(const Body& body)
{
    std::vector<std::jthread> threads;
    for (int index = 0; index < kThreads; ++index)
        threads.emplace_back(body, index);
}

TEST(Runtime, AStaticIsMadeOnceAndTriedAgainAfterAnException)
{
    std::atomic<int> attempts = 0;
    std::atomic<int> failures = 0;
    Testing::Latch ready(kThreads);
    const auto make = [&] {
        const int attempt = ++attempts;
        // Gives the other threads the chance to come by.
        for (int turn = 0; turn < 100; ++turn)
            SwitchToThread();
        if (attempt < 3)
            throw std::runtime_error("not yet");
        return attempt;
    };

    OnManyThreads([&](int) {
        ready.arriveAndWait();
        try {
            static const int made = make();
            EXPECT_EQ(made, 3);
        } catch (const std::runtime_error&) {
            ++failures;
        }
    });
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(failures, 2);
}

TEST(Runtime, EachThreadHandlesItsOwnException)
{
    Testing::Latch allCaught(kThreads);
    OnManyThreads([&](int index) {
        try {
            try {
                throw index;
            } catch (int) {
                allCaught.arriveAndWait();
                throw;
            }
        } catch (int again) {
            EXPECT_EQ(again, index);
        }
        EXPECT_FALSE(std::current_exception());
    });
}

TEST(Runtime, ExceptionsNeedNoHeap)
{
    constexpr int kMoreThanTheReserveHolds = 200;
    int sum = 0;
    {
        const Testing::ImportPatch<void*(size_t)> heap(GetModuleHandleW(nullptr), L"msvcrt.dll", "malloc",
                                                       [](size_t) -> void* { return nullptr; });
        for (int round = 0; round < kMoreThanTheReserveHolds; ++round) {
            try {
                std::rethrow_exception(std::make_exception_ptr(1));
            } catch (int thrown) {
                sum += thrown;
            }
        }
    }
    EXPECT_EQ(sum, kMoreThanTheReserveHolds);
}

} // namespace
