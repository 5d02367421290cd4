// Torvik's connections to the look-up service, and how quickly its worker lets go, also of a slow reply.
#include "bench/DirectModule.h"
#include "bench/Measurements.h"
#include "standins/host/Host.h"
#include "tests/system/SleepSpy.h"

namespace Bench {
namespace {

constexpr size_t kLookUps = 100;
constexpr double kStopLimitMilliseconds = 50;

enum class Wait { ForSubscriptionService, ForNextLookUp };

Seconds TimeToStop(Wait wait)
{
    Standin::Host host;
    const Standin::ModuleLibrary library(BuiltModule(L"Torvik"));
    Testing::SleepSpy spy(library.handle());
    Standin::HostedModule torvik(library, L"Torvik");

    const auto awaitSleepAfter = [&](const std::function<MODULE_STATUS()>& step) {
        const size_t sleeps = spy.waitForSleeps(0).size();
        Require(step() == MODULE_STATUS_SUCCESS && spy.waitForSleeps(sleeps + 1).size() > sleeps,
                "Torvik's worker did not begin to wait.");
    };
    const auto startWorker = [&] {
        ForgetLookUp();
        awaitSleepAfter([&] { return torvik.launch(); });
        if (wait == Wait::ForNextLookUp)
            awaitSleepAfter([&] { return host.deliver(kSubscriptionState); });
    };
    const auto stopWorker = [&] {
        Require(torvik.uninitialize() == MODULE_STATUS_SUCCESS, "Torvik could not be uninitialised.");
    };
    const auto requireOnePass = [&] {
        Require(host.published(kChangeSubscriptionState).size() == 1, "Torvik's worker did not make its look-up.");
        host.clearPublished();
        torvik.destroy();
    };
    return MedianTimes({{startWorker, stopWorker, requireOnePass}}, Seconds(2))[0];
}

Seconds TimeToStopDuringTrickle(Standin::LookupService& lookup)
{
    Standin::Host host;
    const Standin::ModuleLibrary library(BuiltModule(L"Torvik"));
    Testing::SleepSpy spy(library.handle());
    Standin::HostedModule torvik(library, L"Torvik");

    const auto startLookUp = [&] {
        ForgetLookUp();
        lookup.clearRequests();
        lookup.script({.delivery = Standin::Delivery::Trickle});
        const size_t sleeps = spy.waitForSleeps(0).size();
        Require(torvik.launch() == MODULE_STATUS_SUCCESS && spy.waitForSleeps(sleeps + 1).size() > sleeps,
                "Torvik's worker did not begin to wait.");
        Require(host.deliver(kSubscriptionState) == MODULE_STATUS_SUCCESS && lookup.waitForRequests(1),
                "Torvik's worker did not send its look-up.");
    };
    const auto stopWorker = [&] {
        Require(torvik.uninitialize() == MODULE_STATUS_SUCCESS, "Torvik could not be uninitialised.");
    };
    const auto requireNoPass = [&] {
        Require(host.published(kChangeSubscriptionState).empty(), "Torvik published what it had not been told.");
        torvik.destroy();
    };
    return MedianTimes({{startLookUp, stopWorker, requireNoPass}}, Seconds(2))[0];
}

} // namespace

void MeasureLookUpConnections(Table& table)
{
    table.heading("100 look-ups");

    Standin::InstalledSuite suite;
    DisableWorker();
    DirectModule torvik(L"Torvik");
    for (size_t count = 0; count < kLookUps; ++count) {
        ForgetLookUp();
        torvik.deliver(kCultureLookUp, {});
    }

    const unsigned connections = suite.lookup.tlsConnections();
    Require(connections > 0 && suite.lookup.requests().size() == kLookUps, "The service did not see every look-up.");
    table.amount("TLS connections", connections, 1, kCount);
}

void MeasureWorkerStop(Table& table)
{
    table.heading("UninitializeModule on a waiting worker");

    const Standin::InstalledSuite suite;
    table.amount("between two look-ups", TimeToStop(Wait::ForNextLookUp).count() * 1000, kStopLimitMilliseconds,
                 kMilliseconds);
    table.amount("at start-up, where it still makes its look-up",
                 TimeToStop(Wait::ForSubscriptionService).count() * 1000, kStopLimitMilliseconds, kMilliseconds);
}

void MeasureStopDuringTrickle(Table& table)
{
    table.heading("UninitializeModule during a reply that trickles in");

    Standin::InstalledSuite suite;
    table.amount("a byte every 50 ms, some 15 s in all", TimeToStopDuringTrickle(suite.lookup).count() * 1000,
                 kStopLimitMilliseconds, kMilliseconds);
}

} // namespace Bench
