// The three built DLLs in one host, their modules made and destroyed over and over.
#include "tests/system/faults/AllModules.h"

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;

class CreateAndDestroy : public AllModulesTest {
protected:
    // Takes every path once, so that Windows has set up all that it keeps for good.
    void warmUp()
    {
        launch(modules_, 0);
        awaitWholeChain();
        scene.host.deliver(L"Core.TaviEnrollment.Enroll");
        for (LoadedModule& each : modules_.all)
            each.module.shutDown();
        forgetRecords();
        for (int cycle = 0; cycle < 4; ++cycle)
            runCycle(cycle);
    }

    void runCycle(int cycle)
    {
        launch(modules_, cycle);
        for (int round = 0; round < 2; ++round) {
            scene.host.publish(L"Core.TaviEnrollment.Enroll", cycle % 7 == 0 ? L"" : LR"({"culture":"de-DE"})");
            scene.host.publish(L"Core.Subscription.SubscriptionUpdated",
                               LR"({"applang":"de-DE","lcid":"1031","domain":"d","lang":"de","ocsku":"SKU-DE"})");
            scene.host.publish(L"KVX.Culture.Change",
                               LR"({"culture":"it-IT","lcid":"1040","domain":"d","lang":"it","sku":"SKU-IT"})");
        }

        // Each module takes its turn at going first, either at once or in the middle of its messages.
        const size_t first = cycle % 3;
        const bool uninitialize = cycle % 4 < 2;
        const wchar_t* const kSignsOfWork[] = {kEnrolled, kCultureChanged,
                                               L"Core.Subscription.ChangeSubscriptionState"};
        if (cycle % 5 != 0) {
            ASSERT_TRUE(scene.host.waitFor(kSignsOfWork[first]));
        }
        for (size_t step = 0; step < modules_.all.size(); ++step) {
            HostedModule& module = modules_.all[(first + step) % modules_.all.size()].module;
            ASSERT_EQ(uninitialize ? module.shutDown() : module.destroy(), MODULE_STATUS_SUCCESS);
        }

        const size_t published = scene.host.published().size();
        ASSERT_TRUE(scene.host.waitUntilIdle());
        EXPECT_EQ(scene.host.published().size(), published) << "A destroyed module has published.";
        forgetRecords();
    }

private:
    LoadedModules modules_;
};

TEST_F(CreateAndDestroy, LeavesNothingBehindWithMessagesInFlight)
{
    warmUp();
    int cycle = 0;
    EXPECT_TRUE(scene.leavesNothingInTenRounds([&] {
        for (int count = 0; count < 20 && !HasFailure(); ++count)
            runCycle(cycle++);
    }));
}

} // namespace
