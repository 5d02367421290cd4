#include "foundation/trust/NotComDll.h"

#include "foundation/win/Module.h"
#include "standins/kovalta/Kovalta.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/trust/LinkTurning.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/foundation/trust/Tampering.h"
#include "tests/support/CurrentDirectoryScope.h"
#include "tests/support/FolderLink.h"

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;
using testing::ElementsAre;

// The probe lacks the export, so this result shows that it was found, accepted and loaded.
constexpr DWORD kLoaded = ERROR_PROC_NOT_FOUND;
constexpr auto kUnsigned = static_cast<DWORD>(TRUST_E_NOSIGNATURE);

DWORD AskInVain(const std::wstring& name, HMODULE module = nullptr)
{
    void* out = &out;
    const DWORD result = NotComDllGetInterface(name.c_str(), "NoSuchInterface", &out, module);
    EXPECT_EQ(out, nullptr);
    return result;
}

TEST(NotComDll, LoadsWhatWindowsTrustsWhoeverSignedIt)
{
    const TempFolder folder;
    EXPECT_EQ(AskInVain(Sample(L"stranger.dll")), kLoaded);
    EXPECT_EQ(AskInVain(Sample(L"expired-signer.dll")), kLoaded);
    EXPECT_EQ(GetModuleHandleW(L"stranger.dll"), nullptr);

    EXPECT_EQ(AskInVain(UnsignedProbe()), kUnsigned);
    EXPECT_EQ(AskInVain(WithChangedContent(SignedProbe(), folder / L"a.dll")), static_cast<DWORD>(TRUST_E_BAD_DIGEST));
    EXPECT_EQ(AskInVain(std::wstring(MAX_PATH, L'a')), ERROR_INVALID_PARAMETER);
}

TEST(NotComDll, PassesOnTheAnswerOfTheDll)
{
    InstallKovalta();
    EXPECT_EQ(AskInVain(L"kovalta.dll"), ERROR_NOT_SUPPORTED);
}

TEST(NotComDll, LooksNextToTheModuleOnlyForWhatIsMissingFromTheInstallFolder)
{
    const TempFolder installFolder;
    const TempFolder moduleFolder;
    SetText(kAgentInstallKey, L"szInstallDir64", installFolder.path());
    InstallFile(SignedProbe(), moduleFolder.path());
    const UniqueModule module(LoadLibraryW(InstallFile(Sample(L"stranger.dll"), moduleFolder.path()).c_str()));

    EXPECT_EQ(AskInVain(L"Probe.dll"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kLoaded);
    InstallFile(UnsignedProbe(), installFolder.path());
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kUnsigned);

    SetText(kAgentInstallKey, L"szInstallDir64", installFolder / L"removed");
    EXPECT_EQ(AskInVain(L"Probe.dll"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kLoaded) << "an install folder that is gone";
}

TEST(NotComDll, HoldsTheFileSoThatNobodyCanChangeItUntilItIsLoaded)
{
    const TempFolder installFolder;
    SetText(kAgentInstallKey, L"szInstallDir64", installFolder.path());
    const std::wstring path = InstallFile(SignedProbe(), installFolder.path());
    for (const Tampering how : {Tampering::WriteOver, Tampering::RenameAway, Tampering::Delete}) {
        const Tamperer tamperer(path, how);
        EXPECT_EQ(AskInVain(L"Probe.dll"), kLoaded);
        EXPECT_THAT(Tamperer::errors(), ElementsAre(ERROR_SHARING_VIOLATION)) << static_cast<int>(how);
    }
    EXPECT_TRUE(ReadFileBytes(path) == ReadFileBytes(SignedProbe()));

    const Tamperer tamperer(path, Tampering::WriteOver);
    Tamperer::attempt();
    EXPECT_THAT(Tamperer::errors(), ElementsAre(ERROR_SUCCESS));
    EXPECT_EQ(AskInVain(L"Probe.dll"), kUnsigned);
}

TEST(NotComDll, LoadsTheFileCheckedWhereverALinkOnItsPathLeadsMeanwhile)
{
    const TempFolder folder;
    InstallFile(SignedProbe(), folder / L"good");
    InstallFile(UnsignedProbe(), folder / L"evil");
    const FolderLink link(folder.path(), L"current", L"good");
    SetText(kAgentInstallKey, L"szInstallDir64", folder / L"current");
    const std::string good = ReadFileBytes(SignedProbe());
    {
        const LinkTurner turner({});
        EXPECT_EQ(AskInVain(L"Probe.dll"), kLoaded);
        EXPECT_THAT(LinkTurner::loaded(), ElementsAre(good));
    }
    const LinkTurner turner({.afterTrustCheck = [&] { link.turnTo(L"evil"); }});
    EXPECT_EQ(AskInVain(L"Probe.dll"), kLoaded);
    EXPECT_THAT(LinkTurner::loaded(), ElementsAre(good));
}

// Anyone who can write to the current directory can leave a signed DLL there. The place beside the module still counts.
TEST(NotComDll, NeverTakesTheCurrentDirectoryForAFolder)
{
    const TempFolder current;
    const TempFolder installFolder;
    const TempFolder moduleFolder;
    InstallFile(SignedProbe(), current.path());
    const CurrentDirectoryScope scope(current.path());
    const UniqueModule module(LoadLibraryW(InstallFile(Sample(L"stranger.dll"), moduleFolder.path()).c_str()));
    HMODULE gone = LoadLibraryW(InstallFile(Sample(L"former-signer.dll"), moduleFolder.path()).c_str());
    FreeLibrary(gone);

    EXPECT_EQ(AskInVain(L"Probe.dll"), ERROR_FILE_NOT_FOUND) << "no install folder";
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), ERROR_FILE_NOT_FOUND) << "no install folder";
    SetText(kAgentInstallKey, L"szInstallDir64", installFolder.path());
    EXPECT_EQ(AskInVain(L"Probe.dll", gone), ERROR_FILE_NOT_FOUND) << "no module path";

    InstallFile(SignedProbe(), moduleFolder.path());
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kLoaded);
    DeleteValue(kAgentInstallKey, L"szInstallDir64");
    EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kLoaded);
}

// An install folder that is not a full path would be taken from the current directory or the current drive, where
// anybody may have left a DLL that Windows trusts.
TEST(NotComDll, TakesTheInstallFolderOnlyWhenItIsAFullPath)
{
    const TempFolder current;
    const TempFolder installFolder;
    const TempFolder moduleFolder;
    const CurrentDirectoryScope scope(current.path());
    const std::string planted = ReadFileBytes(Sample(L"stranger.dll"));
    const std::wstring plantedPaths[] = {current / L"rel\\Probe.dll", L"C:\\Probe.dll", L"C:\\rel\\Probe.dll"};
    for (const std::wstring& path : plantedPaths)
        WriteFileBytes(path, planted);
    InstallFile(SignedProbe(), installFolder.path());
    InstallFile(SignedProbe(), moduleFolder.path());
    const UniqueModule module(LoadLibraryW(InstallFile(Sample(L"former-signer.dll"), moduleFolder.path()).c_str()));

    for (const std::wstring& folder : {installFolder.path(), L"\\\\?\\" + installFolder.path()}) {
        SetText(kAgentInstallKey, L"szInstallDir64", folder);
        EXPECT_EQ(AskInVain(L"Probe.dll"), kLoaded) << folder;
    }
    for (const wchar_t* folder : {L"", L"rel", L"C:rel", L"\\rel"}) {
        SetText(kAgentInstallKey, L"szInstallDir64", folder);
        EXPECT_EQ(AskInVain(L"Probe.dll"), ERROR_FILE_NOT_FOUND) << folder;
        const LinkTurner turner({});
        EXPECT_EQ(AskInVain(L"Probe.dll", module.get()), kLoaded) << folder;
        EXPECT_THAT(LinkTurner::loaded(), ElementsAre(ReadFileBytes(SignedProbe()))) << folder;
    }
    // Forms that pass for a full path by their first characters but still lead to the current directory or drive, or
    // nowhere: the planted file is never the one loaded.
    for (const wchar_t* folder : {L"/rel", L"\\\\?\\C:rel", L"\\\\.\\C:rel", L"\\\\", L"\\\\?\\", L"\\\\.\\"}) {
        SetText(kAgentInstallKey, L"szInstallDir64", folder);
        const LinkTurner turner({});
        EXPECT_NE(AskInVain(L"Probe.dll"), kLoaded) << folder;
        EXPECT_THAT(LinkTurner::loaded(), testing::IsEmpty()) << folder;
    }
    for (const std::wstring& path : plantedPaths)
        DeleteFileW(path.c_str());
    RemoveDirectoryW(L"C:\\rel");
}

// A path that does not fit the install path's 261 characters would be cut to name another file.
TEST(NotComDll, TakesNoPathThatWouldBeCutShort)
{
    const TempFolder installFolder;
    SetText(kAgentInstallKey, L"szInstallDir64", installFolder.path());
    const std::wstring longest(260 - installFolder.path().size(), L'p');
    WriteFileBytes(installFolder / longest, ReadFileBytes(SignedProbe()));

    EXPECT_EQ(AskInVain(longest), kLoaded);
    EXPECT_EQ(AskInVain(longest + L".dll"), ERROR_FILE_NOT_FOUND);
}

TEST(NotComDll, DoesNotSearchForWhatCountsAsAFullPath)
{
    const TempFolder folder;
    SetText(kAgentInstallKey, L"szInstallDir64", folder.path());
    for (const wchar_t* name : {L"abc", L"ab"})
        WriteFileBytes(folder / name, ReadFileBytes(SignedProbe()));

    EXPECT_EQ(AskInVain(L"abc"), kLoaded);
    EXPECT_EQ(AskInVain(L"ab"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(AskInVain(L"\\abc"), ERROR_FILE_NOT_FOUND);
}

} // namespace
