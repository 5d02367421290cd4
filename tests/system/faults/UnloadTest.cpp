// The three built DLLs in one host, loaded, put to work and unloaded over and over.
#include "tests/support/Latch.h"
#include "tests/system/faults/AllModules.h"

#include <thread>

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;

size_t FreeTlsIndexCount()
{
    std::vector<DWORD> indexes;
    for (DWORD index = 0; (index = TlsAlloc()) != TLS_OUT_OF_INDEXES;)
        indexes.push_back(index);
    std::ranges::for_each(indexes, TlsFree);
    return indexes.size();
}

// A bus of null is refused with an exception, which the module's barrier catches.
void ThrowInside(const LoadedModules& modules)
{
    for (const LoadedModule& each : modules.all) {
        HostedModule module(each.library, L"Thrower");
        EXPECT_EQ(module.create(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(module.initialize(nullptr, nullptr), MODULE_STATUS_UNKNOWN_EXCEPTION);
    }
}

class LoadAndUnload : public AllModulesTest {
protected:
    // The test's thread lives through all the loads, and another one ends after each unload.
    void runCycle(int cycle)
    {
        std::optional<LoadedModules> modules(std::in_place);
        Latch thrown(1);
        Latch unloaded(1);
        std::thread survivor([&] {
            ThrowInside(*modules);
            thrown.countDown();
            unloaded.wait();
        });
        ThrowInside(*modules);

        launch(*modules, cycle);
        awaitWholeChain();
        thrown.wait();
        modules.reset();
        for (const wchar_t* file : {L"Quillet.dll", L"Selmar.dll", L"Torvik.dll"})
            EXPECT_EQ(GetModuleHandleW(file), nullptr) << file;

        unloaded.countDown();
        survivor.join();
        forgetRecords();
    }
};

TEST_F(LoadAndUnload, LeavesNothingBehind)
{
    for (int cycle = 0; cycle < 4; ++cycle)
        runCycle(cycle);
    const size_t freeIndexes = FreeTlsIndexCount();
    EXPECT_TRUE(scene.leavesNothingInTenRounds([&] {
        for (int cycle = 0; cycle < 10 && !HasFailure(); ++cycle)
            runCycle(cycle);
    }));
    EXPECT_EQ(FreeTlsIndexCount(), freeIndexes);
}

} // namespace
