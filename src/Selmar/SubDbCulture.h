// Reads the culture of the installed products from the subscription database. Any thread may call: each call enters a
// COM apartment of its own.
#pragma once

#include "Selmar/CultureRecord.h"

namespace Quenra {

// Overwrites all of the record but its SKU; where the products differ, the last one wins. False when no product could
// be read, or when one that could lacks a value. The record may be partly overwritten even then.
bool readCultureFromSubDb(CultureRecord& record);

} // namespace Quenra
