// The built DLLs, freshly loaded each time, with a heap that runs out for good somewhere along the road. Unlike a
// linked module, they meet that in what they do only once: making their logger, and a thread's first exception.
#include "standins/machine/FileLog.h"
#include "tests/system/faults/AllModules.h"
#include "tests/system/faults/Road.h"

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;

std::atomic<int> g_blocksLeft;

void* LimitedMalloc(size_t size)
{
    return --g_blocksLeft < 0 ? nullptr : std::malloc(size);
}

class Exhaustion : public TestWithParam<Road> {
protected:
    // Whether the heap ran out.
    bool travel(int blocks)
    {
        const Road& road = GetParam();
        road.prepare(scene);

        LoadedModule loaded(road.module);
        const ImportPatch<void*(size_t)> heap(loaded.library.handle(), L"msvcrt.dll", "malloc", LimitedMalloc);
        std::optional<LaunchSpy> launches;
        if (road.startsPrograms())
            launches.emplace(loaded.library.handle());

        Trip trip;
        g_blocksLeft = blocks;
        road.travel(scene, loaded.module, Initialization::OwnConnection, trip);
        trip.harm = g_blocksLeft < 0 ? Harm::Exhaustion : Harm::None;
        road.finish(scene, trip);
        return trip.harm != Harm::None;
    }

    Scene scene;
};

INSTANTIATE_TEST_SUITE_P(Built, Exhaustion, Values(QuilletRoads()[0], SelmarRoads()[0], TorvikRoads()[0]),
                         PrintToStringParamName());

TEST_P(Exhaustion, MayBeginAnywhere)
{
    EnableFileLog();
    travel(INT_MAX);
    travel(INT_MAX);

    // The steps are small at first, where most is done for the first time.
    const bool everywhere = std::getenv("FAIL_EVERY_ALLOCATION") != nullptr;
    int blocks = 0;
    for (bool ranOut = true; ranOut; blocks += everywhere ? 1 : 1 + blocks / 8)
        ASSERT_TRUE(scene.leavesNothing([&] { ranOut = travel(blocks); })) << "after " << blocks << " blocks";
    EXPECT_GT(blocks, 100);
}

} // namespace
