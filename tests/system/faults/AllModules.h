// The three built DLLs in one host, with the subscription service that joins their roads into one chain.
#pragma once

#include "standins/installation/SubscriptionService.h"
#include "standins/machine/Machine.h"
#include "tests/system/faults/LaunchSpy.h"
#include "tests/system/faults/Scene.h"

#include <gtest/gtest.h>

#include <array>

namespace Testing {

inline constexpr wchar_t kEnrolled[] = L"Core.TaviEnrollment.Enrolled";
inline constexpr wchar_t kCultureChanged[] = L"PNV.CultureChanged";

struct LoadedModule {
    explicit LoadedModule(const std::wstring& name)
        : library(Standin::BuiltFile(L"bin\\" + name + L".dll")), module(library, name)
    {}

    Standin::ModuleLibrary library;
    Standin::HostedModule module;
};

struct LoadedModules {
    // Torvik is the last, because its worker sets the chain going.
    std::array<LoadedModule, 3> all{LoadedModule(L"Quillet"), LoadedModule(L"Selmar"), LoadedModule(L"Torvik")};
    LaunchSpy launches{all[1].library.handle()};
};

class AllModulesTest : public testing::Test {
protected:
    // Odd and even cycles differ in how the modules get their bus.
    void launch(LoadedModules& modules, int cycle)
    {
        using Standin::Initialization;
        scene.suite.resetCulture();
        const auto how = cycle % 2 ? Initialization::HostConnection : Initialization::OwnConnection;
        for (LoadedModule& each : modules.all)
            ASSERT_EQ(each.module.launch(how), MODULE_STATUS_SUCCESS);
    }

    void awaitWholeChain()
    {
        EXPECT_TRUE(scene.host.waitFor(kCultureChanged));
        EXPECT_TRUE(scene.host.waitFor(kEnrolled, 2));
    }

    void forgetRecords()
    {
        ASSERT_TRUE(scene.host.waitUntilIdle());
        scene.host.clearPublished();
        scene.suite.platform.takeRecords();
        LaunchSpy::Take();
    }

    Scene scene;

private:
    Standin::SubscriptionService service_{scene.suite.subscriptions};
};

} // namespace Testing
