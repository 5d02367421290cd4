// The contract with the maker's validation agent, kovalta.dll, which knows more about trusted files than our lists do.
//
// The caller loads the DLL, asks its one export for the interface, frees the DLL again and never releases the
// interface: the agent keeps itself loaded. Validate may then be called from any thread.
#pragma once

#include <windows.h>

namespace ValidationAgent {

inline constexpr wchar_t kFileName[] = L"kovalta.dll";
inline constexpr char kExportName[] = "NotComDllGetInterface";
inline constexpr char kInterfaceName[] = "QslValidationControl";

using GetInterfaceFunction = DWORD WINAPI(const char* interfaceName, void** out);

// In the 32-bit view of HKEY_LOCAL_MACHINE.
inline constexpr wchar_t kInstallKey[] = L"Software\\Velcor\\Ambrix";
inline constexpr wchar_t kVersionValue[] = L"ambrix_version";
inline constexpr wchar_t kFolderValue[] = L"szInstallDir64";

struct Verdict {
    DWORD status;
    DWORD findings;
};

// A file is accepted when the status has this bit and the findings have the bit that answers the request.
inline constexpr DWORD kStatusValidated = 0x2;

struct Scheme {
    DWORD requestFlags;
    DWORD acceptedFinding;
};

// The flags changed their meaning after platform version 15.4.
inline constexpr DWORD kLastOldSchemeVersion = 1504;
inline constexpr Scheme kOldScheme{0x4, 0x1};
inline constexpr Scheme kNewScheme{0x200, 0x8};

} // namespace ValidationAgent

struct QslValidationControl {
    // Operations that we do not use.
    virtual void WINAPI Slot0() = 0;
    virtual void WINAPI Slot1() = 0;
    virtual void WINAPI Slot2() = 0;
    virtual void WINAPI Slot3() = 0;
    virtual void WINAPI Slot4() = 0;

    // The answer is in the verdict alone.
    virtual DWORD WINAPI Validate(const wchar_t* path, DWORD flags, ValidationAgent::Verdict* verdict) = 0;
};
