#include "framework/dll/PathHelpers.h"

#include "standins/machine/Registry.h"

#include <gmock/gmock.h>

namespace {

using Quenra::PathHelpers;

constexpr wchar_t kHostKey[] = L"SOFTWARE\\Velcor\\Hubwk";

std::wstring expanded(std::wstring text, PathHelpers helpers = PathHelpers())
{
    EXPECT_TRUE(helpers.expand(text));
    return text;
}

TEST(PathHelpers, ExpandsTheMacrosOfThisMachine)
{
    Standin::SetText(kHostKey, L"Install Dir", L"D:\\$(App.Name)");
    const std::wstring profile = _wgetenv(L"USERPROFILE");
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"$(OS.Platform)", L"x64"},
        {L"$(App.Binary)", L"framework_services_tests.exe"},
        {L"$(App.Name)", L"framework_services_tests"},
        {L"$(App.Folder)\\sub", L"C:\\Host\\\\sub"},
        {L"$(App.Path)", L"C:\\Host\\framework_services_tests.exe"},
        {L"$(Hubwerk.InstallDir)", L"D:\\$(App.Name)"},
        {L"$(FOLDERID_Profile)", profile},
        {L"$(FOLDERID_Desktop)", profile + L"\\Desktop"},
        {L"$(FOLDERID_Documents)", profile + L"\\Documents"},
        {L"$(FOLDERID_LocalAppDataLow)", profile + L"\\AppData\\LocalLow"},
        {L"$(FOLDERID_LocalAppData)", profile + L"\\AppData\\Local"},
        {L"$(FOLDERID_RoamingAppData)", profile + L"\\AppData\\Roaming"},
        {L"$(FOLDERID_ProgramData)", L"C:\\ProgramData"},
        {L"$(FOLDERID_ProgramFiles)", L"C:\\Program Files"},
        {L"$(FOLDERID_ProgramFilesX64)", L"C:\\Program Files"},
        {L"$(FOLDERID_ProgramFilesX86)", L"C:\\Program Files (x86)"},
        {L"$(FOLDERID_ProgramFilesCommon)", L"C:\\Program Files\\Common Files"},
        {L"$(FOLDERID_ProgramFilesCommonX64)", L"C:\\Program Files\\Common Files"},
        {L"$(FOLDERID_ProgramFilesCommonX86)", L"C:\\Program Files (x86)\\Common Files"},
        {L"a$(OS.Platform)$(Unknown)$(OS.Platform)z", L"ax64$(Unknown)x64z"},
        {L"$($(OS.Platform))$", L"$(x64)$"},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(expanded(text), value);
}

TEST(PathHelpers, LeavesWhatIsNoMacroOrHasNoValue)
{
    for (const wchar_t* text : {L"", L"$()", L"$(", L"$(App.Name", L"$(app.name)", L"$(a$b)", L"$((App.Name))",
                                L"$(Hubwerk.InstallDir)\\bin"})
        EXPECT_EQ(expanded(text), text);
}

TEST(PathHelpers, FollowsThePlatformObjectsItIsGiven)
{
    struct NoFolders : Quenra::ShlObjAPI {
        HRESULT getKnownFolderPath(const KNOWNFOLDERID&, DWORD, HANDLE, PWSTR*) override { return E_FAIL; }
    };
    struct Wow64 : PathHelpers::OSInfo {
        Faltrix::OSVersionFlag GetOSVersionFlag() override { return flag; }
        bool IsWow64() override { return true; }
        Faltrix::OSVersionFlag flag{};
    };
    Standin::SetText(kHostKey, L"Install Dir", L"wide");
    Standin::SetText(kHostKey, L"Install Dir32", L"narrow");
    const auto system = std::make_shared<Wow64>();
    const PathHelpers helpers(std::make_shared<NoFolders>(), system);

    EXPECT_EQ(expanded(L"$(Hubwerk.InstallDir) $(FOLDERID_Profile)", helpers), L"narrow $(FOLDERID_Profile)");
    for (const auto& [flag, name] : {std::pair{0, L"win32"}, {2, L"PlatformUnknown"}, {3, L"$(OS.Platform)"}}) {
        system->flag = Faltrix::OSVersionFlag(flag);
        EXPECT_EQ(expanded(L"$(OS.Platform)", helpers), name);
    }
}

} // namespace
