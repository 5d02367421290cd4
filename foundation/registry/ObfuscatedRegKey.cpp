#include "foundation/registry/ObfuscatedRegKey.h"

#include "foundation/registry/StoredValue.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {

DWORD CObfuscatedRegKeyImpl::QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes)
{
    return OrOutOfMemory([&] { return QueryScrambledValue(key(), name, CP_UTF8, type, data, bytes); });
}

DWORD CObfuscatedRegKeyImpl::SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    return OrOutOfMemory([&] { return SetScrambledValue(key(), name, CP_UTF8, type, data, bytes); },
                         ERROR_NOT_ENOUGH_MEMORY);
}

} // namespace Faltrix
