// The one source name under which the module's files log. For its .cpp files only.
#pragma once

#include "foundation/logging/Log.h"

namespace Quenra {

constexpr wchar_t kLogSource[] = L"TorvikImpl";

} // namespace Quenra
