#include "foundation/trust/TrustedSignerList.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/foundation/trust/Samples.h"

#include <future>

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
        UniqueHandle other = OpenFileHandle(installedPath_.c_str(), GENERIC_READ,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
        OVERLAPPED start{};
        ASSERT_TRUE(LockFileEx(other.get(), lockMode, 0, 1, 0, &start));
        auto result = std::async(std::launch::async, action);
        EXPECT_EQ(result.wait_for(200ms), std::future_status::timeout);
        other.reset();
        EXPECT_TRUE(result.get());
    };
    expectToWait(LOCKFILE_EXCLUSIVE_LOCK, [&] { return list_.EnsureLoaded(); });
    expectToWait(0, [&] { return list_.Install(candidate); });
}

} // namespace
