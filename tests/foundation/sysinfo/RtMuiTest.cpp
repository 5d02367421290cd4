#include "foundation/sysinfo/RtMui.h"

#include "foundation/sysinfo/RtMuiImpl.h"
#include "foundation/win/Module.h"
#include "standins/rtmui/ResourceLibrary.h"

#include <gtest/gtest.h>

namespace Faltrix {
namespace {

std::wstring LoadText(LANGID language)
{
    std::array<wchar_t, 64> buffer{};
    MuiLoadString(ThisModule(), 101, buffer.data(), buffer.size(), language);
    return buffer.data();
}

TEST(RtMuiImpl, IsAvailableOnlyWithACompleteLibraryAtACompletePath)
{
    Standin::InstallFile(Standin::StagedFile(L"QvRtMui.dll"), L"C:\\Host");
    EXPECT_TRUE(RtMuiImpl(L"C:\\Host\\QvRtMui.dll").available());
    for (const wchar_t* path :
         {L"QvRtMui.dll", L"C:QvRtMui.dll", L"\\Host\\QvRtMui.dll", L"C:\\Host\\QvRtMui", L"C:\\Missing\\QvRtMui.dll"})
        EXPECT_NE(RtMuiImpl(path).status(), ERROR_SUCCESS) << path;
    EXPECT_EQ(RtMuiImpl(Standin::StagedFile(L"QvRtMuiIncomplete.dll").c_str()).status(), ERROR_PROC_NOT_FOUND);
}

TEST(RtMuiImpl, LooksInTheCommonProgramFilesFolderWithoutAPath)
{
    Standin::InstallResourceLibrary();
    EXPECT_TRUE(RtMuiImpl(nullptr).available());
    EXPECT_TRUE(RtMuiImpl(L"").available());

    std::array<wchar_t, MAX_PATH> saved{};
    GetEnvironmentVariableW(L"CommonProgramFiles", saved.data(), MAX_PATH);
    SetEnvironmentVariableW(L"CommonProgramFiles", nullptr);
    EXPECT_EQ(RtMuiImpl(nullptr).status(), DWORD{ERROR_ENVVAR_NOT_FOUND});
    SetEnvironmentVariableW(L"CommonProgramFiles", saved.data());
}

TEST(RtMui, GoesThroughTheInstalledLibraryAndFallsBackWithoutIt)
{
    const UniqueModule library = LoadLibraryFullPath(Standin::InstallResourceLibrary().c_str());
    const auto userCount = FindExport<long (*)()>(library.get(), "StandinUserCount");

    EXPECT_EQ(MuiGetMappedLocale(), Standin::kMappedLocale);
    EXPECT_EQ(userCount(), 1);
    EXPECT_EQ(LoadText(0), L"string 101");
    EXPECT_EQ(LoadText(1031), L"string 101 in 1031");
    EXPECT_EQ(MuiLoadLibrary(L"n"), reinterpret_cast<HMODULE>(Standin::kNeutralResource));
    EXPECT_EQ(MuiLoadLibraryEx(L"n", nullptr, 5), reinterpret_cast<HMODULE>(5));
    for (const LANGID language : {0, 1031}) {
        const auto* expected = reinterpret_cast<void*>(language ? language : Standin::kNeutralResource);
        EXPECT_EQ(MuiFindResource(nullptr, L"n", L"t", language), expected);
        EXPECT_EQ(MuiLoadImage(nullptr, L"n", IMAGE_ICON, 1, 2, 3, language), expected);
        EXPECT_EQ(MuiLoadBitmap(nullptr, L"n", language), expected);
        EXPECT_EQ(MuiLoadIcon(nullptr, L"n", language), expected);
    }

    ReleaseRtMui();
    EXPECT_EQ(userCount(), 0);
    EXPECT_FALSE(IsRtMuiAvailable());
    EXPECT_EQ(MuiGetMappedLocale(), 1033u);
    EXPECT_EQ(LoadText(1031), L"from=resource");
    EXPECT_EQ(MuiLoadLibrary(L"C:\\Missing\\n.dll"), nullptr);
}

} // namespace
} // namespace Faltrix
