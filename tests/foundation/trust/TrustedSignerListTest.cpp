#include "foundation/trust/TrustedSignerList.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/FolderLink.h"
#include "tests/support/LogCapture.h"

#include <future>
#include <vector>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;
using namespace std::chrono_literals;

class ListFile : public ListFileTest {
protected:
    const std::wstring stagedPath_ = folder_ / L"Platform\\Core\\trusted.tmp";
};

TEST_F(ListFile, LivesUnderTheCommonFilesAndNeedsARealSignature)
{
    EXPECT_EQ(TrustedSignerList().Path(), L"C:\\Program Files\\Common Files\\Velcor\\Platform\\Core\\trusted.js");
    EXPECT_FALSE(TrustedSignerList(Candidate(ListText(7)).c_str()).EnsureLoaded());
}

TEST_F(ListFile, IsTriedAgainUntilItLoadsAndIsThenKeptUntilAReload)
{
    EXPECT_FALSE(list_.EnsureLoaded());
    for (const std::string& bad : {ListText(7, "FORGED"), std::string("[ORG]\nA")}) {
        PutInPlace(bad);
        EXPECT_FALSE(list_.EnsureLoaded()) << bad;
    }
    PutInPlace(std::string(10'000, '\n') + ListText(7));
    EXPECT_TRUE(list_.EnsureLoaded());

    PutInPlace(ListText(8));
    EXPECT_TRUE(list_.EnsureLoaded());
    EXPECT_EQ(LoadedVersion(), 7);
    EXPECT_TRUE(list_.Reload());
    EXPECT_EQ(LoadedVersion(), 8);
}

TEST_F(ListFile, AFailedReloadUnloadsItButLeavesAReaderItsLists)
{
    PutInPlace(ListText(7));
    ASSERT_TRUE(list_.EnsureLoaded());
    const auto held = list_.Lists();

    PutInPlace(ListText(8, "FORGED"));
    EXPECT_FALSE(list_.Reload());
    EXPECT_FALSE(list_.IsLoaded());
    EXPECT_THAT(held->organisations, testing::ElementsAre(L"Another Organisation"));
}

TEST_F(ListFile, OnlyAWellSignedNewerCandidateIsInstalled)
{
    EXPECT_FALSE(InstallCandidateList(Candidate(ListText(5)), list_));
    EXPECT_FALSE(InstallCandidateList(Candidate(ListText(9, "FORGED")), list_));
    EXPECT_FALSE(FileExists(installedPath_.c_str()));
    EXPECT_EQ(GlobalFindAtomW(kNewListAtom), 0);

    EXPECT_TRUE(InstallCandidateList(Candidate(ListText(6)), list_));
    EXPECT_EQ(LoadedVersion(), 6);
    EXPECT_NE(GlobalFindAtomW(kNewListAtom), 0);

    EXPECT_TRUE(InstallCandidateList(Candidate(ListText(8)), list_));
    EXPECT_FALSE(InstallCandidateList(Candidate(ListText(8, "Same version")), list_));
    EXPECT_FALSE(InstallCandidateList(Candidate(ListText(7)), list_));
    EXPECT_EQ(LoadedVersion(), 8);
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(8));
    EXPECT_FALSE(FileExists(stagedPath_.c_str()));
}

TEST_F(ListFile, WhatIsInstalledIsTheCopyThatWasChecked)
{
    static std::wstring candidate;
    static const std::string forged = ListText(9, "FORGED");
    // The attacker rewrites the candidate as soon as a check has passed.
    const auto checkThenSwap = [](const LibraryFile& file) {
        const bool good = IsNotForged(file);
        WriteFileBytes(candidate, forged);
        return good;
    };
    TrustedSignerList list(installedPath_.c_str(), checkThenSwap);

    candidate = Candidate(ListText(9));
    EXPECT_TRUE(InstallCandidateList(candidate, list));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(9));
    ASSERT_TRUE(list.IsLoaded());
    EXPECT_THAT(list.Lists()->organisations, testing::ElementsAre(L"Another Organisation"));

    candidate = Candidate(forged);
    EXPECT_FALSE(InstallCandidateList(candidate, list));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(9));
    EXPECT_FALSE(FileExists(stagedPath_.c_str()));
}

TEST_F(ListFile, WhatIsLoadedIsTheFileThatWasChecked)
{
    static std::wstring installed;
    static std::wstring forged;
    static std::vector<DWORD> swaps;
    // As soon as a check has passed, the attacker renames the file away and moves a forged list into its place.
    const auto checkThenSwap = [](const LibraryFile& file) {
        const bool good = IsNotForged(file);
        const bool swapped = MoveFileExW(installed.c_str(), (installed + L".old").c_str(), MOVEFILE_REPLACE_EXISTING) &&
                             MoveFileExW(forged.c_str(), installed.c_str(), 0);
        swaps.push_back(swapped ? ERROR_SUCCESS : GetLastError());
        return good;
    };
    installed = installedPath_;
    forged = folder_ / L"forged.js";
    swaps.clear();
    WriteFileBytes(forged, ListText(9, "FORGED"));
    PutInPlace(ListText(7));

    TrustedSignerList list(installedPath_.c_str(), checkThenSwap);
    EXPECT_TRUE(list.EnsureLoaded());
    EXPECT_EQ(list.Lists()->version, 7);
    EXPECT_THAT(list.Lists()->organisations, testing::ElementsAre(L"Another Organisation"));
    EXPECT_THAT(swaps, testing::ElementsAre(ERROR_SHARING_VIOLATION));

    // With nothing held, the same swap gets through, and the next check is of the forged file, which it refuses.
    EXPECT_TRUE(list.Reload());
    EXPECT_THAT(swaps, testing::ElementsAre(ERROR_SHARING_VIOLATION, ERROR_SHARING_VIOLATION));
    ASSERT_TRUE(MoveFileExW(installed.c_str(), (installed + L".old").c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(MoveFileExW(forged.c_str(), installed.c_str(), 0));
    EXPECT_FALSE(list.Reload());
}

TEST_F(ListFile, WhatIsLoadedIsTheFileCheckedWhereverALinkOnItsPathLeadsMeanwhile)
{
    static const FolderLink* link;
    // As soon as a check has passed, the attacker turns a folder link on the path to a folder with a forged list.
    const auto checkThenTurn = [](const LibraryFile& file) {
        const bool good = IsNotForged(file);
        link->turnTo(L"forged");
        return good;
    };
    WriteFileBytes(folder_ / L"checked\\trusted.js", ListText(7));
    WriteFileBytes(folder_ / L"forged\\trusted.js", ListText(9, "FORGED"));
    const FolderLink current(folder_.path(), L"current", L"checked");
    link = &current;

    TrustedSignerList list((current / L"trusted.js").c_str(), checkThenTurn);
    ASSERT_TRUE(list.EnsureLoaded());
    EXPECT_EQ(list.Lists()->version, 7);
    EXPECT_THAT(list.Lists()->organisations, testing::ElementsAre(L"Another Organisation"));
}

TEST_F(ListFile, AFileInUseIsReplacedAtTheNextRestart)
{
    constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
    PutInPlace(ListText(6));
    ASSERT_TRUE(list_.EnsureLoaded());
    const UniqueHandle inUse = OpenFileHandle(installedPath_.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);

    EXPECT_FALSE(list_.Install(Candidate(ListText(7))));
    EXPECT_EQ(LoadedVersion(), 6);
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(6));
    EXPECT_EQ(ReadFileBytes(stagedPath_), ListText(7));
    EXPECT_EQ(GlobalFindAtomW(kNewListAtom), 0);

    // The "!" is the permission to replace.
    const std::string bytes = GetValue(kSessionManager, L"PendingFileRenameOperations").value().bytes;
    const std::wstring pending(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_NE(pending.find(L"\\??\\" + stagedPath_ + L'\0' + L"!\\??\\" + installedPath_), pending.npos);
}

TEST_F(ListFile, ReadersAndTheInstallerWaitForEachOthersFileLock)
{
    PutInPlace(ListText(6));
    const std::wstring candidate = Candidate(ListText(7));
    const auto expectToWait = [&](DWORD lockMode, const std::function<bool()>& action) {
        UniqueHandle other = LockedElsewhere(installedPath_, lockMode);
        auto result = std::async(std::launch::async, action);
        EXPECT_EQ(result.wait_for(200ms), std::future_status::timeout);
        other.reset();
        EXPECT_TRUE(result.get());
    };
    expectToWait(LOCKFILE_EXCLUSIVE_LOCK, [&] { return list_.EnsureLoaded(); });
    expectToWait(0, [&] { return list_.Install(candidate); });
}

TEST_F(ListFile, ALockHeldTooLongElsewhereKeepsTheFileFromBeingReadOrReplaced)
{
    PutInPlace(ListText(6));
    const std::wstring candidate = Candidate(ListText(7));
    TrustedSignerList installer(installedPath_.c_str(), IsNotForged);
    {
        const LogCapture log;
        const UniqueHandle other = LockedElsewhere(installedPath_, LOCKFILE_EXCLUSIVE_LOCK);
        const auto started = std::chrono::steady_clock::now();
        auto loaded = std::async(std::launch::async, [&] { return list_.EnsureLoaded(); });
        auto installed = std::async(std::launch::async, [&] { return installer.Install(candidate); });
        EXPECT_FALSE(loaded.get());
        EXPECT_FALSE(installed.get());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

        EXPECT_FALSE(list_.IsLoaded());
        EXPECT_EQ(ReadFileBytes(installedPath_), ListText(6));
        EXPECT_THAT(log.texts(LOG_ERROR),
                    testing::UnorderedElementsAre(
                        L"The signer list file " + installedPath_ +
                            L" stayed locked by another process for 3000 ms; it is not used",
                        L"The signer list file " + installedPath_ +
                            L" stayed locked by another process for 3000 ms; the new list is not installed"));
    }
    EXPECT_TRUE(list_.EnsureLoaded());
    EXPECT_TRUE(installer.Install(candidate));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(7));
}

} // namespace
