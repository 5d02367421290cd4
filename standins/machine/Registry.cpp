#include "standins/machine/Registry.h"

#include "foundation/text/Text.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"

#include <cstring>

namespace Standin {
namespace {

using Faltrix::UniqueKey;

UniqueKey Open(const std::wstring& path)
{
    UniqueKey key;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, key.put());
    return key;
}

UniqueKey Create(const std::wstring& path)
{
    UniqueKey key;
    Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), nullptr),
          path);
    return key;
}

} // namespace

void CreateKey(const std::wstring& key)
{
    Create(key);
}

void SetValue(const std::wstring& key, const std::wstring& name, const RegistryValue& value)
{
    // RegSetValueExW adds a missing terminator when it finds one right behind the data, so none may lie there.
    const std::string data = value.bytes + "\x01\x01";
    Check(RegSetValueExW(Create(key).get(), name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(data.data()),
                         static_cast<DWORD>(value.bytes.size())),
          name);
}

void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text)
{
    SetValue(key, name, {REG_SZ, {reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t)}});
}

void SetNumber(const std::wstring& key, const std::wstring& name, DWORD number)
{
    SetValue(key, name, {REG_DWORD, {reinterpret_cast<const char*>(&number), sizeof(number)}});
}

bool KeyExists(const std::wstring& key)
{
    return static_cast<bool>(Open(key));
}

std::optional<RegistryValue> GetValue(const std::wstring& key, const std::wstring& name)
{
    const UniqueKey handle = Open(key);
    RegistryValue value{};
    DWORD size = 0;
    LSTATUS error = handle ? ERROR_MORE_DATA : ERROR_FILE_NOT_FOUND;
    while (error == ERROR_MORE_DATA) {
        value.bytes.resize(size);
        error = RegQueryValueExW(handle.get(), name.c_str(), nullptr, &value.type,
                                 reinterpret_cast<BYTE*>(value.bytes.data()), &size);
    }
    if (error)
        return std::nullopt;
    value.bytes.resize(size);
    return value;
}

std::optional<std::wstring> GetText(const std::wstring& key, const std::wstring& name)
{
    const std::optional<RegistryValue> value = GetValue(key, name);
    if (!value || value->type != REG_SZ)
        return std::nullopt;
    std::wstring text(value->bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), value->bytes.data(), text.size() * sizeof(wchar_t));
    return std::wstring(Faltrix::UpToNul(text));
}

std::optional<DWORD> GetNumber(const std::wstring& key, const std::wstring& name)
{
    const std::optional<RegistryValue> value = GetValue(key, name);
    DWORD number = 0;
    if (!value || value->type != REG_DWORD || value->bytes.size() != sizeof(number))
        return std::nullopt;
    std::memcpy(&number, value->bytes.data(), sizeof(number));
    return number;
}

void DeleteValue(const std::wstring& key, const std::wstring& name)
{
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key.c_str(), name.c_str());
}

void DeleteKey(const std::wstring& key)
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
}

} // namespace Standin
