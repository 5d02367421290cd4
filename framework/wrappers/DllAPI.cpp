#include "framework/wrappers/DllAPI.h"

#include "foundation/logging/Log.h"
#include "foundation/trust/TrustedLoading.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"wrappers\\DllAPI";

} // namespace

bool DllAPI::loadLibrary(const std::wstring& path, HMODULE& module)
{
    module = Faltrix::LoadTrustedLibrary(path.c_str(), 0).release();
    if (module)
        return true;
    const DWORD error = GetLastError();
    LOG(LOG_ERROR, L"Quenra::DllAPI::loadLibrary", L"LoadLibrary Failed. GLE: %lu", error);
    return false;
}

FARPROC DllAPI::getProcAddress(HMODULE module, const char* name)
{
    return GetProcAddress(module, name);
}

bool DllAPI::validateFile(const std::wstring& path)
{
    return !path.empty() && Faltrix::ValidateTrustedFile(path.c_str()) == ERROR_SUCCESS;
}

bool DllAPI::freeLibrary(HMODULE module)
{
    return FreeLibrary(module);
}

bool DllAPI::getModuleHandleEx(DWORD flags, const wchar_t* name, HMODULE* module)
{
    return GetModuleHandleExW(flags, name, module);
}

} // namespace Quenra
