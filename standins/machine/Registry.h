// Plain access to HKEY_LOCAL_MACHINE for setting a machine up and looking at it afterwards. It shares no code with the
// product's registry classes, so that a test can check those against it. A failed write throws std::runtime_error.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Standin {

struct RegistryValue {
    DWORD type;
    std::string bytes;

    bool operator==(const RegistryValue&) const = default;
};

// The setters make the key when it is missing.
void CreateKey(const std::wstring& key);
void SetValue(const std::wstring& key, const std::wstring& name, const RegistryValue& value);
void SetText(const std::wstring& key, const std::wstring& name, const std::wstring& text);
void SetNumber(const std::wstring& key, const std::wstring& name, DWORD number);

// The typed getters give nothing for a value of another type.
bool KeyExists(const std::wstring& key);
std::optional<RegistryValue> GetValue(const std::wstring& key, const std::wstring& name);
std::optional<std::wstring> GetText(const std::wstring& key, const std::wstring& name);
std::optional<DWORD> GetNumber(const std::wstring& key, const std::wstring& name);

// What is not there is left at that.
void DeleteValue(const std::wstring& key, const std::wstring& name);
void DeleteKey(const std::wstring& key);

} // namespace Standin
