#include "Quillet/QuilletImpl.h"
#include "foundation/logging/Log.h"
#include "framework/module/ModuleFactory.h"

#include <new>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"Quillet";

} // namespace

MODULE_STATUS createModule(Module** module)
try {
    if (!module)
        return MODULE_STATUS_INVALID_PARAMETER;

    *module = std::make_unique<QuilletImpl>().release();
    LOG(LOG_NORMAL, L"Quenra::createModule", L"Successfully created Quillet module");
    return MODULE_STATUS_SUCCESS;
} catch (const std::bad_alloc&) {
    *module = nullptr;
    return MODULE_STATUS_NO_MEMORY;
}

void destroyModule(Module* module)
{
    std::unique_ptr<Module>(module).reset();
    LOG(LOG_NORMAL, L"Quenra::destroyModule", L"Successfully destroyed Quillet module");
}

} // namespace Quenra
