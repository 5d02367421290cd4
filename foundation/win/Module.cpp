#include "foundation/win/Module.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"

#include <array>

namespace Faltrix {

HMODULE ThisModule() noexcept
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const wchar_t*>(&ThisModule), &module);
    return module;
}

UniqueModule HoldThisModule() noexcept
{
    UniqueModule module;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<const wchar_t*>(&ThisModule),
                       module.put());
    return module;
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
