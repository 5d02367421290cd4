// The benchmark. A missed target is only reported; the exit code says whether everything could be measured.
#include "bench/Measurements.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

#include <cstdio>
#include <exception>

int main()
try {
    using namespace Bench;

    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    // As in a host that runs as a service, Selmar finds nowhere to print. The C library keeps its own handle.
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
    Standin::TrustRoot();

    Table table;
    for (const auto measure :
         {MeasureLogStatement, MeasureBusDelivery, MeasureCultureChange, MeasurePayloadScaling, MeasureProductScaling,
          MeasureLookUpConnections, MeasureWorkerStop, MeasureStopDuringTrickle, MeasureIdleHeap, MeasureDllSizes}) {
        Standin::DeleteKey(L"SOFTWARE\\Velcor");
        measure(table);
    }
    table.summary();
    return 0;
} catch (const std::exception& error) {
    std::printf("%s\n", error.what());
    return 1;
}
