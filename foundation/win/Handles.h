// Owning types for kernel objects, registry keys, libraries and system-allocated memory.
#pragma once

#include "foundation/win/UniqueResource.h"

#include <windows.h>

namespace Faltrix {

using UniqueHandle = UniqueResource<HANDLE, CloseHandle>;
using UniqueFind = UniqueResource<HANDLE, FindClose>;
using UniqueKey = UniqueResource<HKEY, RegCloseKey>;
using UniqueModule = UniqueResource<HMODULE, FreeLibrary>;

template <typename T>
using UniqueLocal = UniqueResource<T*, LocalFree>;
template <typename T>
using UniqueGlobal = UniqueResource<T*, GlobalFree>;

// The file functions report failure as INVALID_HANDLE_VALUE, which the owning types must never hold.
inline HANDLE NullIfInvalid(HANDLE handle) noexcept
{
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

inline constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// CreateFileW with an owned result. When it is empty, GetLastError tells why.
inline UniqueHandle OpenFileHandle(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition,
                                   DWORD attributes = FILE_ATTRIBUTE_NORMAL) noexcept
{
    return UniqueHandle(NullIfInvalid(CreateFileW(path, access, sharing, nullptr, disposition, attributes, nullptr)));
}

} // namespace Faltrix
