#include "foundation/registry/SubKeys.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"

#include <algorithm>

namespace Faltrix {
namespace {

DWORD EnumName(HKEY key, RegistryNames kind, DWORD index, wchar_t* name, DWORD* length)
{
    return kind == RegistryNames::SubKeys ? RegEnumKeyExW(key, index, name, length, nullptr, nullptr, nullptr, nullptr)
                                          : RegEnumValueW(key, index, name, length, nullptr, nullptr, nullptr, nullptr);
}

DWORD OpenAndList(HKEY parent, const wchar_t* subKey, RegistryNames kind, std::vector<std::wstring>& names)
{
    // Counting a key needs the right to query it, whatever is listed.
    const REGSAM access = kind == RegistryNames::SubKeys ? KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE : KEY_QUERY_VALUE;
    UniqueKey key;
    if (const LSTATUS error = RegOpenKeyExW(parent, subKey, 0, access, key.put()))
        return error;
    return ListNames(key.get(), kind, names);
}

} // namespace

DWORD ListNames(HKEY key, RegistryNames kind, std::vector<std::wstring>& names)
{
    DWORD count = 0;
    DWORD longest = 0;
    const LSTATUS counted = kind == RegistryNames::SubKeys
                                ? RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr)
                                : RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                                   &longest, nullptr, nullptr, nullptr);
    if (counted || count == 0)
        return counted;

    std::vector<wchar_t> name(longest + 1);
    for (DWORD index = 0; index < count; ++index) {
        std::ranges::fill(name, L'\0');
        DWORD length = longest + 1;
        if (EnumName(key, kind, index, name.data(), &length) == ERROR_SUCCESS)
            names.emplace_back(UpToNul(name));
    }
    return ERROR_SUCCESS;
}

DWORD ListSubKeys(HKEY parent, const wchar_t* subKey, std::vector<std::wstring>& names)
{
    return OpenAndList(parent, subKey, RegistryNames::SubKeys, names);
}

DWORD ListValueNames(HKEY parent, const wchar_t* subKey, std::vector<std::wstring>& names)
{
    return OpenAndList(parent, subKey, RegistryNames::Values, names);
}

} // namespace Faltrix
