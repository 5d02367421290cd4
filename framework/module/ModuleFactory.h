// The two functions that every module DLL defines, and that NewModule and DestroyModule call on the host's thread.
#pragma once

#include "framework/module/Module.h"

namespace Quenra {

// MODULE_STATUS_INVALID_PARAMETER for a null `module`. A failure, or an exception, leaves no object behind.
MODULE_STATUS createModule(Module** module);

// Ignores null, and must not throw. By now none of the module's bus callbacks or settings notifications runs any more,
// but it can still publish.
void destroyModule(Module* module);

} // namespace Quenra
