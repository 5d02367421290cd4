// The stand-in QvRtMui.dll (target QvRtMui). It has no resources: each answer tells which entry point gave it.
#pragma once

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"

#include <cstdlib>

namespace Standin {

inline constexpr LCID kMappedLocale = 1036;

// The "handle" that the entry points without a language return; the others return their language.
inline constexpr UINT_PTR kNeutralResource = 1;

// Returns the path of the installed file.
inline std::wstring InstallResourceLibrary()
{
    // A loaded file cannot be overwritten.
    if (const HMODULE loaded = GetModuleHandleW(L"QvRtMui.dll"))
        return Faltrix::ModulePath(loaded);
    return InstallFile(StagedFile(L"QvRtMui.dll"),
                       std::wstring(_wgetenv(L"CommonProgramFiles")) + L"\\Velcor\\Platform");
}

} // namespace Standin
