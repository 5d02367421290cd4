// The whole of createModule for a module that has the settings client in its container.
#pragma once

#include "framework/container/IOCContainer.h"
#include "framework/module/Module.h"
#include "framework/settings/SettingsManagerRegistration.h"

#include <memory>
#include <new>

namespace Quenra {

// Without the memory for it, `module` is set to null and the result is MODULE_STATUS_UNSUCCESSFUL.
template <typename ModuleType>
MODULE_STATUS createModuleWithSettings(Module** module)
try {
    if (!module)
        return MODULE_STATUS_INVALID_PARAMETER;
    *module = nullptr;

    auto container = std::make_shared<Faltrix::IOCContainer>();
    registerSettingsManagerClient(*container);
    *module = std::make_unique<ModuleType>(std::move(container)).release();
    return MODULE_STATUS_SUCCESS;
} catch (const std::bad_alloc&) {
    return MODULE_STATUS_UNSUCCESSFUL;
}

} // namespace Quenra
