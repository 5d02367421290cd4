// The built DLLs along their main roads, with each call to another component failing in turn.
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/system/faults/LaunchSpy.h"
#include "tests/system/faults/Road.h"

namespace {

using namespace Standin;
using namespace Testing;
using namespace testing;

// When a server in the process fails, Wine goes on to look for one outside, and leaks two keys on the way.
HRESULT WINAPI GetClassObjectInProcess(REFCLSID clsid, DWORD context, void* server, REFIID iid, void** out)
{
    return CoGetClassObject(clsid, context & CLSCTX_INPROC_SERVER, server, iid, out);
}

class BuiltModule : public Test {
protected:
    explicit BuiltModule(Road along) : road(std::move(along))
    {
        EnableFileLog();
        if (road.startsPrograms())
            launches_.emplace(library_.handle());
    }

    // Whether the call of that number was reached. With 0 none fails.
    bool travel(Initialization how, unsigned failingCall = 0, Harm harm = Harm::None)
    {
        road.prepare(scene);
        Trip trip{.harm = harm};
        Faults faults;
        faults.failNumber(failingCall);
        road.travel(scene, module_, how, trip);

        trip.failedCall = faults.failedCall();
        if (!trip.failedCall.empty())
            trip.harm = Harm::OutsideCall;
        SCOPED_TRACE(trip.failedCall);
        road.finish(scene, trip);
        return !trip.failedCall.empty();
    }

    const Road road;
    Scene scene;

private:
    ModuleLibrary library_{BuiltFile(L"bin\\" + std::wstring(road.module) + L".dll")};
    ImportPatch<decltype(CoGetClassObject)> classObjects_{library_.handle(), L"ole32.dll", "CoGetClassObject",
                                                          GetClassObjectInProcess};
    std::optional<LaunchSpy> launches_;
    HostedModule module_{library_, road.module};
};

class OutsideCalls : public WithParamInterface<Road>, public BuiltModule {
protected:
    OutsideCalls() : BuiltModule(GetParam()) {}
};

INSTANTIATE_TEST_SUITE_P(Quillet, OutsideCalls, ValuesIn(QuilletRoads()), PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Selmar, OutsideCalls, ValuesIn(SelmarRoads()), PrintToStringParamName());
INSTANTIATE_TEST_SUITE_P(Torvik, OutsideCalls, ValuesIn(TorvikRoads()), PrintToStringParamName());

TEST_P(OutsideCalls, EachMayFail)
{
    for (const Initialization how : {Initialization::OwnConnection, Initialization::HostConnection}) {
        SCOPED_TRACE(how == Initialization::OwnConnection ? "InitializeModule" : "InitializeModuleV2");
        travel(how);
        travel(how);

        unsigned number = 0;
        for (bool reached = true; reached;) {
            ++number;
            ASSERT_TRUE(scene.leavesNothing([&] { reached = travel(how, number); })) << "call " << number;
        }
        EXPECT_GT(number, 2u);
        std::printf("%u calls were made to fail.\n", number - 1);
    }
}

class WebService : public BuiltModule {
protected:
    WebService() : BuiltModule(TorvikRoads().front()) {}
};

TEST_F(WebService, EachRequestOfALookUpMayFail)
{
    // A look-up sends twice, and the transport makes three attempts at each send that gets no reply.
    const struct {
        HttpReply reply;
        unsigned attempts;
    } kFailures[] = {
        {{.status = 500}, 2},
        {{.delivery = Delivery::ShortBody}, 2},
        {{.delivery = Delivery::Dropped}, 6},
    };

    travel(Initialization::OwnConnection);
    travel(Initialization::OwnConnection);
    for (const auto& [reply, attempts] : kFailures) {
        // Wine keeps the server's certificate, 2.3 KB, from each connection that is broken off.
        const auto heaps =
            reply.delivery == Delivery::Plain ? Scene::SystemHeaps::Counted : Scene::SystemHeaps::Ignored;
        unsigned failures = 0;
        const auto lookUp = [&] {
            scene.suite.lookup.script(reply, failures);
            travel(Initialization::OwnConnection, 0, Harm::OutsideCall);
            scene.suite.lookup.clearScript();
        };
        do {
            ++failures;
            ASSERT_TRUE(scene.leavesNothing(lookUp, heaps))
                << failures << " of kind " << static_cast<int>(reply.delivery);
        } while (GetText(kMainProductKey, L"culture_lookup") && failures <= attempts);
        EXPECT_THAT(failures, AllOf(Ge(2u), Le(attempts)));
    }
}

} // namespace
