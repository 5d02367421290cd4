// What the look-up service is to answer for a culture, from what Windows knows about it.
#pragma once

#include "standins/lookup/LookupService.h"

namespace Demo {

// Takes the name in any case. The domain and the SKU are made up from the region. Throws Failure for a name
// that Windows does not know.
Standin::LookupCulture CultureNamed(const std::wstring& name);

} // namespace Demo
