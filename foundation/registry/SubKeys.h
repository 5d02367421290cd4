// Lists the names of the sub-keys or of the values of a registry key. Any thread may call it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace Faltrix {

enum class RegistryNames { SubKeys, Values };

// Appends the names of an open key's sub-keys or values, in the registry's order. The key is counted first, and an
// index that fails afterwards (another process may have changed the key) is passed over. Returns the code of that
// count. Running out of memory throws, so that a part of the list is never taken for all of it.
DWORD ListNames(HKEY key, RegistryNames kind, std::vector<std::wstring>& names);

// The same for the key `subKey` below `parent`, which it opens with the rights that listing needs; a key that does not
// open gives the code of opening it.
DWORD ListSubKeys(HKEY parent, const wchar_t* subKey, std::vector<std::wstring>& names);
DWORD ListValueNames(HKEY parent, const wchar_t* subKey, std::vector<std::wstring>& names);

} // namespace Faltrix
