#include "tests/system/faults/Scene.h"

#include "foundation/win/Module.h"
#include "standins/common/Faults.h"
#include "tests/support/ResourceUsage.h"

namespace Testing {
namespace {

using testing::AssertionResult;

struct Holdings {
    struct Ours {
        size_t mallocBytes;
        long comObjects;
        size_t connections;
        size_t subscriptions;
        size_t pendingRequests;

        bool operator==(const Ours&) const = default;
    } ours;
    size_t allHeapBytes;
    size_t handles;
};

std::ostream& operator<<(std::ostream& out, const Holdings& held)
{
    return out << held.ours.mallocBytes << " bytes from malloc, " << held.allHeapBytes << " on all heaps, "
               << held.handles << " handles, " << held.ours.comObjects << " COM objects, " << held.ours.connections
               << " connections, " << held.ours.subscriptions << " subscriptions, " << held.ours.pendingRequests
               << " pending requests";
}

Holdings Count(const Standin::Host& host, Scene::SystemHeaps heaps)
{
    const auto [connections, subscriptions, requests] = host.library().control().count();
    return {{MallocBytesInUse(), Standin::LiveComObjects(), connections, subscriptions, requests},
            heaps == Scene::SystemHeaps::Counted ? HeapBytesInUse() : 0,
            OpenHandleCount()};
}

struct Rounds {
    int atLeast;
    int risesAllowed;
};

AssertionResult Watch(const Standin::Host& host, const Scene::Step& step, Rounds rounds, Scene::SystemHeaps heaps)
{
    Holdings before = Count(host, heaps);
    for (int round = 1, rises = 0;; ++round) {
        step();
        const Holdings after = Count(host, heaps);
        if (testing::Test::HasFailure())
            return testing::AssertionFailure() << "The step itself has failed.";

        const bool rose = after.allHeapBytes > before.allHeapBytes || after.handles > before.handles;
        rises += rose;
        if (after.ours != before.ours || rises > rounds.risesAllowed)
            return testing::AssertionFailure() << "Round " << round << " went\nfrom " << before << "\n  to " << after;
        if (round >= rounds.atLeast && round > rises)
            return testing::AssertionSuccess();
        before = after;
    }
}

} // namespace

Scene::Scene()
{
    // Or freed BSTRs would stay on the heap, for later use.
    Faltrix::FindExport<void (*)()>(GetModuleHandleW(L"oleaut32.dll"), "SetOaNoCache")();
}

AssertionResult Scene::leavesNothing(const Step& step, SystemHeaps heaps) const
{
    return Watch(host, step, {.atLeast = 1, .risesAllowed = 3}, heaps);
}

AssertionResult Scene::leavesNothingInTenRounds(const Step& step) const
{
    return Watch(host, step, {.atLeast = 10, .risesAllowed = 5}, SystemHeaps::Counted);
}

} // namespace Testing
