#include "foundation/win/Module.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"

#include <array>

namespace Faltrix {

HMODULE ModuleOfAddress(const void* address) noexcept
{
    HMODULE module = nullptr;
    if (address)
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const wchar_t*>(address), &module);
    return module;
}

UniqueModule HoldModuleOfAddress(const void* address) noexcept
{
    UniqueModule module;
    if (!address)
        SetLastError(ERROR_INVALID_PARAMETER);
    else
        GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<const wchar_t*>(address), module.put());
    return module;
}

HMODULE ThisModule() noexcept
{
    return ModuleOfAddress(reinterpret_cast<const void*>(&ThisModule));
}

UniqueModule HoldThisModule() noexcept
{
    return HoldModuleOfAddress(reinterpret_cast<const void*>(&ThisModule));
}

std::wstring ModulePath(HMODULE module)
{
    std::array<wchar_t, MAX_PATH> path;
    const DWORD length = GetModuleFileNameW(module, path.data(), MAX_PATH);
    return length < MAX_PATH ? std::wstring(path.data(), length) : std::wstring();
}

UniqueModule LoadSystemLibrary(const wchar_t* fileName, DWORD flags)
{
    const std::wstring_view name = FileNameOf(OrEmpty(fileName));
    std::array<wchar_t, MAX_PATH> folder;
    const UINT length = GetSystemDirectoryW(folder.data(), MAX_PATH);
    if (name.empty() || length == 0 || length >= MAX_PATH)
        return {};

    const std::wstring path = WithTrailingBackslash({folder.data(), length}).append(name);
    return UniqueModule(LoadLibraryExW(path.c_str(), nullptr, flags & ~LOAD_WITH_ALTERED_SEARCH_PATH));
}

} // namespace Faltrix
