// The module that is linked into this program along its main roads, with each operator new failing in turn, on
// whichever thread it is called. MODULE_ROADS names the function that gives the module's roads.
//
// Of the allocations on one call path only the first is failed, unless FAIL_EVERY_ALLOCATION is set in the environment.
#include "foundation/logging/DefaultLogBuilder.h"
#include "foundation/logging/ProcessLogger.h"
#include "standins/machine/FileLog.h"
#include "tests/support/AllocationFailure.h"
#include "tests/system/faults/LaunchSpy.h"
#include "tests/system/faults/Road.h"

#include <numeric>

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;

// The process logger is chosen only once, so the file logger is slipped in behind it.
class FileLogger {
public:
    FileLogger()
    {
        EnableFileLog();
        ETWLogging::CLoggingIf* built = nullptr;
        ETWLogging::CDefaultLogBuilder::Instance().Build(L"Faults", nullptr, nullptr, 0, &built, nullptr);
        other_.reset(built);
        other_.swap(current_);
    }
    ~FileLogger() { other_.swap(current_); }

private:
    std::unique_ptr<ETWLogging::CLoggingIf>& current_ = ETWLogging::GetProcessLogger()->logger;
    std::unique_ptr<ETWLogging::CLoggingIf> other_;
};

class Allocations : public TestWithParam<Road> {
protected:
    Allocations()
    {
        if (road_.startsPrograms())
            launches_.emplace(GetModuleHandleW(nullptr));
    }

    void failEach(int pathDepth)
    {
        travel(0);
        travel(0);
        const std::vector<int> numbers = choose(pathDepth);
        ASSERT_GT(numbers.size(), 20u);

        for (const int number : numbers)
            ASSERT_TRUE(scene_.leavesNothing([&] { EXPECT_TRUE(travel(number)); })) << "allocation " << number;
        // Nothing that the module keeps from one life to the next has come to harm.
        travel(0);
    }

private:
    std::vector<int> choose(int pathDepth)
    {
        road_.prepare(scene_);
        Trip trip;
        auto [count, numbers] = SurveyAllocations(pathDepth, [&] { drive(trip); });
        road_.finish(scene_, trip);

        if (std::getenv("FAIL_EVERY_ALLOCATION")) {
            numbers.resize(count);
            std::iota(numbers.begin(), numbers.end(), 1);
        }
        std::printf("Failing %zu of %d allocations.\n", numbers.size(), count);
        return numbers;
    }

    // Whether the allocation of that number was reached. With 0 none fails.
    bool travel(int number)
    {
        road_.prepare(scene_);
        Trip trip;
        if (FailAllocation(number, Threads::All, [&] { drive(trip); }) && number > 0)
            trip.harm = Harm::Allocation;
        road_.finish(scene_, trip);
        return trip.harm != Harm::None;
    }

    void drive(Trip& trip) { road_.travel(scene_, module_, Initialization::OwnConnection, trip); }

    const Road& road_ = GetParam();
    Scene scene_;
    std::optional<LaunchSpy> launches_;
    HostedModule module_{*static_cast<const ModuleFunctions*>(CreateObject(LIBRARY_VERSION_NUMBER)), road_.module};
};

INSTANTIATE_TEST_SUITE_P(Linked, Allocations, ValuesIn(MODULE_ROADS()), PrintToStringParamName());

TEST_P(Allocations, EachMayFail)
{
    failEach(64);
}

TEST_P(Allocations, EachMayFailWithTheLogOn)
{
    const FileLogger logger;
    failEach(12);
    EXPECT_THAT(ReadFileLog(), AllOf(HasSubstr(L"nitializing"), Not(HasSubstr(kPlantedKey))));
}

} // namespace
