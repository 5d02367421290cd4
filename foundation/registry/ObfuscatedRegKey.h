// A CRegKey whose values are stored scrambled, with string data in UTF-8. Key and value names stay plain, and a plain
// value reads as ERROR_INVALID_DATA.
#pragma once

#include "foundation/registry/RegKey.h"

namespace Faltrix {

class CObfuscatedRegKeyImpl : public internal::CRegKeyImpl {
public:
    DWORD QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes) override;
    DWORD SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes) override;
};

class CObfuscatedRegKey : public CRegKey {
public:
    CObfuscatedRegKey() : CRegKey(std::make_shared<CObfuscatedRegKeyImpl>()) {}
};

} // namespace Faltrix
