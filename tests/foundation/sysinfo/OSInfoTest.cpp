#include "foundation/sysinfo/FileVersionInfo.h"
#include "foundation/sysinfo/OSInfoProxy.h"
#include "foundation/win/Module.h"

#include <gmock/gmock.h>

namespace Faltrix {
namespace {

struct System {
    const wchar_t* kernel;
    DWORD platform = VER_PLATFORM_WIN32_NT;
    DWORD minor = 0;
    WORD servicePack = 0;
};

class PlayedWindows : public WinOSVersionAPI {
public:
    explicit PlayedWindows(const System& system) : system_(system) {}

    BOOL VerifyVersionInfo(OSVERSIONINFOEXW* version, DWORD member, DWORDLONG condition) override
    {
        if (member == VER_PLATFORMID)
            return version->dwPlatformId == system_.platform;
        if (member == VER_SERVICEPACKMAJOR)
            return version->wServicePackMajor == system_.servicePack;
        return condition == VerSetConditionMask(0, member, VER_LESS) ? system_.minor < version->dwMinorVersion
                                                                     : system_.minor == version->dwMinorVersion;
    }

    std::wstring GetKernelProductVersion() override { return system_.kernel; }

private:
    const System& system_;
};

TEST(OSInfoProxy, NamesEverySystem)
{
    constexpr DWORD nt = VER_PLATFORM_WIN32_NT;
    constexpr DWORD dos = VER_PLATFORM_WIN32_WINDOWS;
    const struct {
        System system;
        DWORD code, flag, minor, servicePack;
    } cases[] = {
        {{L"4.0", dos, 0}, 1, 0, 0, 0},
        {{L"4.10", dos, 10}, 2, 0, 10, 0},
        {{L"4.90", dos, 89}, 2, 0, 89, 0},
        {{L"4.90", dos, 90}, 5, 0, 90, 0},
        {{L"4.90", dos, 100}, 0, 2, 0, 0},
        {{L"4.0", nt, 0, 1}, 3, 0, 0, 0},
        {{L"5.0", nt, 0, 4}, 4, 0, 0, 4},
        {{L"5.2.3790", nt, 0, 2}, 6, 1, 2, 2},
        {{L"6.0.6002", nt, 0, 2}, 7, 1, 0, 2},
        {{L"6.1.7601.24545", nt, 0, 1}, 8, 1, 1, 1},
        {{L"6.2", nt, 0, 1}, 9, 1, 2, 0},
        {{L"6.4.9600.17415"}, 10, 1, 4, 0},
        {{L"10.0.19041.1"}, 11, 1, 0, 0},
        {{L"11.1"}, 12, 1, 1, 0},
        {{L"10..1"}, 0, 2, 0, 0},
        {{L"10.0", VER_PLATFORM_WIN32s}, 0, 2, 0, 0},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(&expected - cases);
        internal::OSInfoProxy proxy{PlayedWindows(expected.system)};
        OSVersion version;
        EXPECT_EQ(proxy.GetOSVersionCode(), expected.code);
        EXPECT_EQ(proxy.GetOSVersionFlag(), expected.flag);
        EXPECT_EQ(proxy.GetOSVersion(version), expected.code != 0 && expected.code != 12);
        EXPECT_EQ(version.minor, expected.minor);
        EXPECT_EQ(version.servicePack, expected.servicePack);
    }
}

TEST(OSInfoProxy, ProbesAgainOnlyAfterAFailure)
{
    System system{L""};
    internal::OSInfoProxy proxy{PlayedWindows(system)};
    KernelVersion kernel;
    EXPECT_FALSE(proxy.GetKernelVersion(kernel));
    for (const wchar_t* text : {L"10.0.19041.7", L"6.1"}) {
        system.kernel = text;
        EXPECT_TRUE(proxy.GetKernelVersion(kernel));
        EXPECT_THAT(kernel, testing::FieldsAre(10u, 0u, 19041u, 7u));
    }
}

TEST(OSInfoProxy, KnowsTheRealSystem)
{
    EXPECT_EQ(GetOSVersionCode(), kOSWindows10);
    EXPECT_TRUE(internal::OSInfoProxy<>().IsWindowsNT());
    EXPECT_FALSE(internal::OSInfoProxy<>().IsWow64());
}

TEST(FileVersionInfo, KeepsTheFirstFileThatLoads)
{
    SystemFileVersionInfo info;
    EXPECT_FALSE(info.Load(L"missing.dll"));
    EXPECT_EQ(info.GetString(VersionString::kProductVersion), L"");
    EXPECT_TRUE(info.Load(L"kernel32.dll"));
    EXPECT_FALSE(info.Load(L"user32.dll"));
    EXPECT_EQ(info.GetString(L"OriginalFilename"), L"kernel32.dll");
    EXPECT_EQ(info.GetString(L"NoSuchString"), L"");
}

// The test program's own resource lists a translation without a FileVersion before one with it.
TEST(FileVersionInfo, ReadsTheFirstTranslationThatHasTheStringOrTheFirstAlone)
{
    FileVersionInfo info;
    ASSERT_TRUE(info.Load(ModulePath(nullptr)));
    EXPECT_EQ(info.GetString(VersionString::kFileVersion), L"3, 4, 5, 6");
    EXPECT_EQ(info.GetString(VersionString::kProductName), L"Listed first");
    EXPECT_EQ(info.GetStringOfFirstTranslation(VersionString::kFileVersion), L"");
    EXPECT_EQ(info.GetStringOfFirstTranslation(VersionString::kProductName), L"Listed first");
}

} // namespace
} // namespace Faltrix
