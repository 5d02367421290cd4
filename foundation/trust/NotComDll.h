// Reaches a DLL that hands out interfaces without being registered with COM. Any thread may call it.
#pragma once

#include <windows.h>

namespace Faltrix {

// Loads the DLL if Windows trusts its signature, and returns what its own NotComDllGetInterface returns; otherwise a
// Win32 code or the verdict of WinVerifyTrust. The file is held open from the check to the load, and loaded by the
// place where it was found, so that nobody can replace it meanwhile. The DLL is freed again, so it must keep itself
// loaded.
//
// A name that is no full path is looked for in the validation agent's install folder, and then next to `module`, for
// which null is the executable. Never in the current directory: where no folder is recorded or known, where the one
// recorded is not fully qualified (a drive letter, a colon and a backslash, or a UNC path), or where the path would not
// fit, the file counts as missing.
DWORD NotComDllGetInterface(const wchar_t* dllName, const char* interfaceName, void** out, HMODULE module) noexcept;

} // namespace Faltrix
