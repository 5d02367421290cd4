#include "framework/wrappers/RegistryAPI.h"

#include "foundation/registry/RegKey.h"
#include "foundation/text/Text.h"

#include <array>

namespace Quenra {

MODULE_STATUS RegistryAPI::readString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& value)
{
    Faltrix::CRegKey key;
    std::array<wchar_t, MAX_PATH> text{};
    DWORD characters = text.size();
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryStringValue(valueName.c_str(), text.data(), &characters) != ERROR_SUCCESS)
        return MODULE_STATUS_UNSUCCESSFUL;
    value = Faltrix::UpToNul(text);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS RegistryAPI::readDword(const std::wstring& keyPath, const std::wstring& valueName, DWORD& value)
{
    Faltrix::CRegKey key;
    DWORD number = 0;
    if (key.Open(HKEY_LOCAL_MACHINE, keyPath.c_str(), KEY_READ) != ERROR_SUCCESS ||
        key.QueryDWORDValue(valueName.c_str(), number) != ERROR_SUCCESS)
        return MODULE_STATUS_UNSUCCESSFUL;
    value = number;
    return MODULE_STATUS_SUCCESS;
}

} // namespace Quenra
