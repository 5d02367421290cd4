#include "Torvik/TorvikImpl.h"
#include "framework/ModuleFactory.h"
#include "framework/settings/SettingsManagerRegistration.h"

namespace Quenra {

MODULE_STATUS createModule(Module** module)
{
    if (!module)
        return MODULE_STATUS_INVALID_PARAMETER;

    auto container = std::make_shared<Faltrix::IOCContainer>();
    registerSettingsManagerClient(*container);
    *module = new (std::nothrow) TorvikImpl(std::move(container));
    return *module ? MODULE_STATUS_SUCCESS : MODULE_STATUS_UNSUCCESSFUL;
}

void destroyModule(Module* module)
{
    delete module;
}

} // namespace Quenra
