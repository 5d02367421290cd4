// The measurements. Each sets the machine up for itself, adds its rows to the table, and throws std::runtime_error when
// the work that it meant to measure did not happen.
#pragma once

#include "bench/Table.h"

namespace Bench {

// These two time the shared code as it is linked into this program: a DLL shows neither from outside.
void MeasureLogStatement(Table& table);
void MeasureBusDelivery(Table& table);

// These use the built DLLs.
void MeasureCultureChange(Table& table);
void MeasurePayloadScaling(Table& table);
void MeasureProductScaling(Table& table);
void MeasureLookUpConnections(Table& table);
void MeasureWorkerStop(Table& table);
void MeasureStopDuringTrickle(Table& table);
void MeasureIdleHeap(Table& table);
void MeasureDllSizes(Table& table);

} // namespace Bench
