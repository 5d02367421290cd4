// Writes a text under HKEY_LOCAL_MACHINE in the form that CObfuscatedRegKey reads, and makes the key when it is
// missing.
#pragma once

#include "foundation/registry/ObfuscatedRegKey.h"
#include "standins/machine/Machine.h"

namespace Testing {

inline void SetScrambledText(const std::wstring& path, const wchar_t* name, const wchar_t* text)
{
    Faltrix::CObfuscatedRegKey key;
    Standin::Check(key.Create(HKEY_LOCAL_MACHINE, path.c_str()), path);
    Standin::Check(key.SetStringValue(name, text), name);
}

} // namespace Testing
