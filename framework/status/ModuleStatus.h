// The status values that the framework's operations return, and their names for log texts.
#pragma once

#include "framework/contract/StatusCodes.h"

namespace Quenra {

// The constant's name, or "MODULE_STATUS_UNKNOWN". The text is static.
const wchar_t* moduleStatusToString(MODULE_STATUS status) noexcept;

} // namespace Quenra
