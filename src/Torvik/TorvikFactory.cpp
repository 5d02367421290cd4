#include "Torvik/TorvikImpl.h"
#include "framework/module/ModuleFactory.h"
#include "framework/settings/ModuleWithSettings.h"

namespace Quenra {

MODULE_STATUS createModule(Module** module)
{
    return createModuleWithSettings<TorvikImpl>(module);
}

void destroyModule(Module* module)
{
    std::unique_ptr<Module>(module).reset();
}

} // namespace Quenra
