// What the modules take up while they do nothing: heap, and room on the disk.
#include "bench/Measurements.h"
#include "bench/Suite.h"
#include "foundation/text/Convert.h"
#include "standins/host/Host.h"
#include "standins/installation/SubscriptionService.h"
#include "tests/support/ResourceUsage.h"

namespace Bench {
namespace {

constexpr double kKibibyte = 1024;
constexpr double kMebibyte = 1024 * 1024;
constexpr int kHeapRounds = 5;

struct LoadedModule {
    explicit LoadedModule(const std::wstring& name) : library(BuiltModule(name)), module(library, name) {}

    Standin::ModuleLibrary library;
    Standin::HostedModule module;
};

// Loads the three modules, lets them carry a look-up through to the enrollment, and gives the growth of the heap.
double HeapAfterWork(Standin::InstalledSuite& suite, Standin::Host& host)
{
    suite.resetCulture();
    const size_t before = Testing::HeapBytesInUse();

    LoadedModule quillet(L"Quillet");
    LoadedModule selmar(L"Selmar");
    LoadedModule torvik(L"Torvik");
    for (LoadedModule* loaded : {&quillet, &selmar, &torvik})
        Require(loaded->module.launch() == MODULE_STATUS_SUCCESS, "A module could not be started.");

    // The last step on either road. Torvik's worker has been waiting since it set them going.
    Require(host.waitFor(kEnrolled, 2) && host.waitUntilIdle(), "The modules did not finish their work.");
    Require(suite.utility.takeRuns().size() == 1 && suite.platform.takeRecords().size() == 2,
            "The look-up did not lead to a culture change and two records.");
    host.clearPublished();
    return static_cast<double>(Testing::HeapBytesInUse()) - static_cast<double>(before);
}

} // namespace

void MeasureIdleHeap(Table& table)
{
    table.heading("Heap held by the three idle modules");

    Standin::InstalledSuite suite;
    Standin::Host host;
    const Standin::SubscriptionService service(suite.subscriptions);

    // In the first round Windows sets up what it then keeps for the whole process, such as its certificate stores.
    const double firstRound = HeapAfterWork(suite, host);

    std::vector<double> samples(kHeapRounds);
    for (double& bytes : samples)
        bytes = HeapAfterWork(suite, host);
    table.amount("after a look-up, a culture change and enrollment", Median(samples) / kKibibyte, 256, kKibibytes);
    table.comparison("for comparison: with the set-up of Windows itself", firstRound / kKibibyte, kKibibytes);
}

void MeasureDllSizes(Table& table)
{
    table.heading("Each stripped DLL");
    for (const wchar_t* name : {L"Torvik", L"Selmar", L"Quillet"}) {
        const double bytes = static_cast<double>(Standin::ReadFileBytes(BuiltModule(name)).size());
        table.amount(Faltrix::ToNarrow(name, CP_UTF8) + ".dll", bytes / kMebibyte, 2.5, kMebibytes);
    }
}

} // namespace Bench
