// The shell's known folders, behind a virtual call so that a test can supply others. It has no state.
#pragma once

#include <windows.h>

#include <shlobj.h>

#include <string>

namespace Faltrix {

class ShlObjAPI {
public:
    virtual ~ShlObjAPI() = default;

    // The caller frees the path with CoTaskMemFree, after a failure too.
    virtual HRESULT getKnownFolderPath(const KNOWNFOLDERID& folder, DWORD flags, HANDLE token, PWSTR* path);
};

// The folder's path without a trailing backslash; empty when it cannot be had.
std::wstring KnownFolderPath(ShlObjAPI& shell, const KNOWNFOLDERID& folder, DWORD flags = 0);
std::wstring KnownFolderPath(const KNOWNFOLDERID& folder, DWORD flags = 0);

} // namespace Faltrix
