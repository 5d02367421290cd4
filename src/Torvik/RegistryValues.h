// The module's plain text values under HKEY_LOCAL_MACHINE. Any thread may read and write them; a failure is logged.
#pragma once

#include <windows.h>

#include <string>

namespace Quenra {

// Under SuiteKeys::kProduct: the culture that a look-up found. That it is there at all, even empty, means that the
// look-up is done.
inline constexpr wchar_t kCultureLookUpValue[] = L"culture_lookup";

// False also for a value that is no text or has more than 259 characters, and when memory runs out.
bool readRegValue(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& value) noexcept;
bool writeRegValue(const wchar_t* keyPath, const wchar_t* valueName, const std::wstring& value);

bool hasRegValue(const wchar_t* keyPath, const wchar_t* valueName) noexcept;

// Whether readRegValue would give the text back as it is once it is written. When it would not, a line under
// `function` names the value and says why.
bool canBeReadBack(const wchar_t* function, const wchar_t* valueName, const std::wstring& value);

// The same read, with its Win32 result: ERROR_OUTOFMEMORY tells a value that could not be held from one that is absent.
DWORD readRegText(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& value) noexcept;

} // namespace Quenra
