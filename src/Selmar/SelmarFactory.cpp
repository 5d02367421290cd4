#include "Selmar/SelmarImpl.h"
#include "framework/ModuleFactory.h"
#include "framework/settings/SettingsManagerRegistration.h"

#include <new>

namespace Quenra {

MODULE_STATUS createModule(Module** module)
try {
    if (!module)
        return MODULE_STATUS_INVALID_PARAMETER;

    auto container = std::make_shared<Faltrix::IOCContainer>();
    registerSettingsManagerClient(*container);
    *module = std::make_unique<SelmarImpl>(std::move(container)).release();
    return MODULE_STATUS_SUCCESS;
} catch (const std::bad_alloc&) {
    return MODULE_STATUS_UNSUCCESSFUL;
}

void destroyModule(Module* module)
{
    const std::unique_ptr<Module> owner(module);
}

} // namespace Quenra
