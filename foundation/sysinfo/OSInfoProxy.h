// Answers questions about the system from one probe; a probe that failed is repeated at the next question. Any number
// of threads may ask one object.
#pragma once

#include "foundation/sysinfo/OSVersion.h"
#include "foundation/win/Locks.h"
#include "foundation/win/Module.h"

#include <mutex>

namespace Faltrix::internal {

template <typename VersionAPI = WinOSVersionAPI>
class OSInfoProxy {
public:
    OSInfoProxy() = default;
    explicit OSInfoProxy(VersionAPI api) : api_(std::move(api)) {}
    virtual ~OSInfoProxy() = default;

    virtual OSVersionCode GetOSVersionCode() { return Probe().code; }
    virtual OSVersionFlag GetOSVersionFlag() { return Probe().flag; }

    // Fills the version of a system newer than any it knows, but says false.
    virtual bool GetOSVersion(OSVersion& version)
    {
        const OSInfo info = Probe();
        version = info.version;
        return info.code != kOSNotKnown && info.code != kOSUnknown;
    }

    virtual bool GetOSVersionCodeAndFlag(OSVersionCode& code, OSVersionFlag& flag)
    {
        const OSInfo info = Probe();
        code = info.code;
        flag = info.flag;
        return code != kOSNotKnown;
    }

    // Looked up, because the systems that this tells apart are not all new enough to have it.
    virtual bool IsWow64()
    {
        const auto isWow64Process =
            FindExport<decltype(&IsWow64Process)>(GetModuleHandleW(L"kernel32"), "IsWow64Process");
        BOOL wow64 = FALSE;
        return isWow64Process && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
    }

    virtual bool IsWindowsNT() { return IsPlatform(api_, VER_PLATFORM_WIN32_NT); }

    virtual bool GetKernelVersion(KernelVersion& version)
    {
        const OSInfo info = Probe();
        version = info.kernel;
        return info.code != kOSNotKnown;
    }

private:
    OSInfo Probe()
    {
        const std::scoped_lock lock(lock_);
        if (info_.code == kOSNotKnown)
            info_ = ProbeOS(api_);
        return info_;
    }

    VersionAPI api_;
    SlimLock lock_;
    OSInfo info_;
};

} // namespace Faltrix::internal
