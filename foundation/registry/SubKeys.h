// Lists the keys below a registry key. Any thread may call it.
#pragma once

#include "foundation/win/Handles.h"

#include <array>
#include <string>
#include <vector>

namespace Faltrix {

// Appends the names of the keys directly below `subKey`, in the registry's order, and returns the Win32 code of opening
// it. Running out of memory throws, so that a part of the list is never taken for all of it.
inline DWORD ListSubKeys(HKEY parent, const wchar_t* subKey, REGSAM access, std::vector<std::wstring>& names)
{
    UniqueKey key;
    if (const LSTATUS error = RegOpenKeyExW(parent, subKey, 0, access, key.put()))
        return error;

    std::array<wchar_t, MAX_PATH> name{};
    for (DWORD index = 0; RegEnumKeyW(key.get(), index, name.data(), MAX_PATH) == ERROR_SUCCESS; ++index)
        names.emplace_back(name.data());
    return ERROR_SUCCESS;
}

} // namespace Faltrix
