#include "framework/dll/DllLoader.h"

#include "foundation/logging/Log.h"
#include "foundation/win/OrDefault.h"
#include "framework/status/ExceptionBarrier.h"
#include "framework/status/ModuleStatus.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"dll\\DllLoader";

} // namespace

DllLoader::DllLoader(std::shared_ptr<DllAPI> api) : api_(Faltrix::OrDefault(std::move(api))) {}

bool DllLoader::loadDLL(const std::wstring& path, HMODULE* module)
{
    constexpr const wchar_t* kFunction = L"Quenra::DllLoader::loadDLL";
    if (!module) {
        LOG(LOG_WARNING, kFunction, L"Invalid pHandle specified. Exiting.");
        return false;
    }
    if (api_->getModuleHandleEx(0, path.c_str(), module))
        return true;

    const MODULE_STATUS status = exceptionBarrier(
        [&] { return api_->loadLibrary(path, *module) ? MODULE_STATUS_SUCCESS : MODULE_STATUS_UNSUCCESSFUL; });
    if (status != MODULE_STATUS_SUCCESS)
        LOG(LOG_ERROR, kFunction, L"Failed to load library. Error code: %ls(%lu).", moduleStatusToString(status),
            status);
    return status == MODULE_STATUS_SUCCESS;
}

FARPROC DllLoader::getProcAddress(HMODULE module, const char* name)
{
    FARPROC address = nullptr;
    exceptionBarrier([&] { address = api_->getProcAddress(module, name); });
    if (!address)
        LOG(LOG_WARNING, L"Quenra::DllLoader::getProcAddress",
            L"getProcAddress was unsuccessful in finding the handle's address");
    return address;
}

bool DllLoader::freeLibrary(HMODULE module)
{
    return api_->freeLibrary(module);
}

} // namespace Quenra
