// Which Windows this is. The version comes from kernel32.dll's version resource, because the version functions answer
// whatever the host's manifest makes them answer.
#pragma once

#include <windows.h>

#include <string>

namespace Faltrix {

// The numbers appear in registry key names.
enum OSVersionCode : DWORD {
    kOSNotKnown = 0,
    kOSWindows95 = 1,
    kOSWindows98 = 2,
    kOSWindowsNT4 = 3,
    kOSWindows2000 = 4,
    kOSWindowsMe = 5,
    kOSWindowsXP = 6,
    kOSWindowsVista = 7,
    kOSWindows7 = 8,
    kOSWindows8 = 9,
    kOSWindows81 = 10,
    kOSWindows10 = 11,
    kOSUnknown = 12,
};

enum OSVersionFlag : DWORD { kOSFlagBeforeXP = 0, kOSFlagXPOrLater = 1, kOSFlagNotProbed = 2 };

struct OSVersion {
    DWORD major = 0;
    DWORD minor = 0;
    WORD servicePack = 0;
};

struct KernelVersion {
    DWORD major = 0;
    DWORD minor = 0;
    DWORD build = 0;
    DWORD revision = 0;
};

// What the probing asks of the system; a test derives from it to play another Windows.
class WinOSVersionAPI {
public:
    virtual ~WinOSVersionAPI() = default;
    virtual BOOL VerifyVersionInfo(OSVERSIONINFOEXW* version, DWORD typeMask, DWORDLONG conditionMask);
    virtual std::wstring GetKernelProductVersion();
};

// Both probe afresh, and report a system that they cannot name as kOSNotKnown.
bool GetOSVersionCodeAndFlag(OSVersionCode& code, OSVersionFlag& flag);
OSVersionCode GetOSVersionCode();

namespace internal {

struct OSInfo {
    OSVersionCode code = kOSNotKnown;
    OSVersionFlag flag = kOSFlagNotProbed;
    OSVersion version;
    KernelVersion kernel;
};

// The default value when the probing fails.
OSInfo ProbeOS(WinOSVersionAPI& api);
bool IsPlatform(WinOSVersionAPI& api, DWORD platformId);

} // namespace internal
} // namespace Faltrix
