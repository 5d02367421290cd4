// A module as the host's life-cycle calls see it. Its handle owns it, and the host's threads call it.
#pragma once

#include "framework/status/ModuleStatus.h"

namespace Quenra {

class Module {
public:
    virtual ~Module() = default;

    virtual MODULE_STATUS initialize() = 0;
    virtual MODULE_STATUS start() = 0;
    virtual MODULE_STATUS stop() = 0;
    virtual MODULE_STATUS uninitialize() = 0;
};

} // namespace Quenra
