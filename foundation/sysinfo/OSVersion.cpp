#include "foundation/sysinfo/OSVersion.h"

#include "foundation/sysinfo/FileVersionInfo.h"
#include "foundation/text/Text.h"

#include <array>
#include <cwchar>
#include <optional>

namespace Faltrix {
namespace {

using internal::OSInfo;

bool Verify(WinOSVersionAPI& api, OSVERSIONINFOEXW version, DWORD member, BYTE condition)
{
    version.dwOSVersionInfoSize = sizeof(version);
    return api.VerifyVersionInfo(&version, member, VerSetConditionMask(0, member, condition));
}

std::optional<KernelVersion> ParseKernelVersion(const std::wstring& text)
{
    const std::vector<std::wstring> pieces = SplitString(text, L'.', false);
    std::array<DWORD, 4> numbers{};
    for (size_t i = 0; i < numbers.size() && i < pieces.size(); ++i) {
        wchar_t* end = nullptr;
        numbers[i] = std::wcstoul(pieces[i].c_str(), &end, 10);
        if (end == pieces[i].c_str())
            return std::nullopt;
    }
    if (pieces.empty())
        return std::nullopt;
    return KernelVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

OSInfo ProbeWindows9x(WinOSVersionAPI& api, const KernelVersion& kernel)
{
    constexpr DWORD kMinorLimit = 100;
    const auto minorIs = [&](BYTE condition, DWORD minor) {
        OSVERSIONINFOEXW version{};
        version.dwMinorVersion = minor;
        return Verify(api, version, VER_MINORVERSION, condition);
    };

    DWORD minor = 8;
    while (minor < kMinorLimit && !minorIs(VER_LESS, minor))
        minor += 8;
    minor -= 4;
    for (const DWORD step : {2, 1})
        minor = minorIs(VER_LESS, minor) ? minor - step : minor + step;
    if (!minorIs(VER_EQUAL, minor))
        --minor;

    if (minor >= kMinorLimit)
        return {};
    const OSVersionCode code = minor == 0 ? kOSWindows95 : minor < 90 ? kOSWindows98 : kOSWindowsMe;
    return {code, kOSFlagBeforeXP, {4, minor, 0}, kernel};
}

OSInfo ProbeWindowsNT(WinOSVersionAPI& api, const KernelVersion& kernel)
{
    struct Release {
        DWORD major;
        DWORD firstMinor;
        OSVersionCode code;
        WORD lastServicePack;
    };
    constexpr Release kReleases[] = {
        {5, 0, kOSWindows2000, 4}, {5, 1, kOSWindowsXP, 3}, {6, 0, kOSWindowsVista, 2}, {6, 1, kOSWindows7, 1},
        {6, 2, kOSWindows8, 0},    {6, 3, kOSWindows81, 0}, {10, 0, kOSWindows10, 0},
    };

    Release release{0, 0, kernel.major <= 4 ? kOSWindowsNT4 : kOSUnknown, 0};
    for (const Release& candidate : kReleases) {
        if (candidate.major == kernel.major && candidate.firstMinor <= kernel.minor)
            release = candidate;
    }

    OSVERSIONINFOEXW version{};
    version.wServicePackMajor = release.lastServicePack;
    while (version.wServicePackMajor > 0 && !Verify(api, version, VER_SERVICEPACKMAJOR, VER_EQUAL))
        --version.wServicePackMajor;

    const OSVersionFlag flag = release.code >= kOSWindowsXP ? kOSFlagXPOrLater : kOSFlagBeforeXP;
    return {release.code, flag, {kernel.major, kernel.minor, version.wServicePackMajor}, kernel};
}

} // namespace

BOOL WinOSVersionAPI::VerifyVersionInfo(OSVERSIONINFOEXW* version, DWORD typeMask, DWORDLONG conditionMask)
{
    return ::VerifyVersionInfoW(version, typeMask, conditionMask);
}

std::wstring WinOSVersionAPI::GetKernelProductVersion()
{
    SystemFileVersionInfo kernel;
    kernel.Load(L"kernel32.dll");
    return kernel.GetString(VersionString::kProductVersion);
}

bool internal::IsPlatform(WinOSVersionAPI& api, DWORD platformId)
{
    OSVERSIONINFOEXW version{};
    version.dwPlatformId = platformId;
    return Verify(api, version, VER_PLATFORMID, VER_EQUAL);
}

OSInfo internal::ProbeOS(WinOSVersionAPI& api)
{
    const std::optional<KernelVersion> kernel = ParseKernelVersion(api.GetKernelProductVersion());
    if (!kernel)
        return {};
    if (IsPlatform(api, VER_PLATFORM_WIN32_WINDOWS))
        return ProbeWindows9x(api, *kernel);
    return IsPlatform(api, VER_PLATFORM_WIN32_NT) ? ProbeWindowsNT(api, *kernel) : OSInfo{};
}

bool GetOSVersionCodeAndFlag(OSVersionCode& code, OSVersionFlag& flag)
{
    WinOSVersionAPI api;
    const OSInfo info = internal::ProbeOS(api);
    code = info.code == kOSUnknown ? kOSNotKnown : info.code;
    flag = info.flag == kOSFlagNotProbed ? kOSFlagBeforeXP : info.flag;
    return code != kOSNotKnown;
}

OSVersionCode GetOSVersionCode()
{
    OSVersionCode code{};
    OSVersionFlag flag{};
    GetOSVersionCodeAndFlag(code, flag);
    return code;
}

} // namespace Faltrix
