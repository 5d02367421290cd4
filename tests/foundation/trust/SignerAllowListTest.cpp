#include "foundation/trust/SignerAllowList.h"

#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/LogCapture.h"

#include <future>

namespace {

using namespace Faltrix;
using namespace Testing;

class SignerAllowList : public ListFileTest {
protected:
    bool Accepts(const std::wstring& path) { return CheckSignerAllowList(Held(path), BuiltInSignerLists(), list_); }

    const std::wstring stranger_ = Sample(L"stranger.dll");
};

TEST_F(SignerAllowList, TheListFileIsReadOnTheFirstRefusalAndThenReplacesTheBuiltInLists)
{
    PutInPlace(ListText(6));
    EXPECT_TRUE(Accepts(SignedProbe()));
    EXPECT_FALSE(list_.IsLoaded());

    EXPECT_TRUE(Accepts(stranger_));
    EXPECT_FALSE(Accepts(SignedProbe()));
}

TEST_F(SignerAllowList, AListFileThatIsNoNewerDoesNotOverruleTheFirstRefusal)
{
    PutInPlace(ListText(5));
    EXPECT_FALSE(Accepts(stranger_));
    EXPECT_EQ(LoadedVersion(), 5);
}

TEST_F(SignerAllowList, ARefusalReloadsTheListOnceANewOneWasAnnounced)
{
    PutInPlace(ListText(6, "Nobody"));
    EXPECT_FALSE(Accepts(stranger_));
    PutInPlace(ListText(7));
    EXPECT_FALSE(Accepts(stranger_));

    TrustedSignerList anotherProcess(installedPath_.c_str(), IsNotForged);
    ASSERT_TRUE(anotherProcess.Install(Candidate(ListText(8))));
    EXPECT_TRUE(Accepts(stranger_));
    EXPECT_EQ(LoadedVersion(), 8);
}

TEST_F(SignerAllowList, AListFileLockedElsewhereIsJudgedLikeOneThatCannotBeRead)
{
    using namespace std::chrono_literals;
    PutInPlace(ListText(7));
    {
        const LogCapture log;
        const auto other = LockedElsewhere(installedPath_, LOCKFILE_EXCLUSIVE_LOCK);
        const auto started = std::chrono::steady_clock::now();
        SignerRefusal why = SignerRefusal::None;
        EXPECT_FALSE(CheckSignerAllowList(Held(stranger_), BuiltInSignerLists(), list_, &why));
        EXPECT_EQ(why, SignerRefusal::ListLocked);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
        EXPECT_TRUE(Accepts(SignedProbe()));
        EXPECT_TRUE(log.mentions(L"stayed locked by another process"));
    }
    EXPECT_TRUE(Accepts(stranger_));
}

TEST_F(SignerAllowList, ARefusedCabinetBringsTheListThatAcceptsItsSigner)
{
    const std::string cabinet = Standin::ReadFileBytes(Sample(L"with-list.cab"));
    Standin::WriteFileBytes(folder_ / L"update.bin", cabinet);
    Standin::WriteFileBytes(folder_ / L"update.CAB", cabinet);

    EXPECT_FALSE(Accepts(Sample(L"without-list.cab")));
    EXPECT_FALSE(Accepts(folder_ / L"update.bin"));
    EXPECT_FALSE(list_.IsLoaded());

    EXPECT_TRUE(Accepts(folder_ / L"update.CAB"));
    EXPECT_EQ(LoadedVersion(), 7);
    EXPECT_TRUE(Accepts(stranger_));
}

TEST_F(SignerAllowList, AListThatComesAndGoesNeverLetsAStrangerIn)
{
    static std::atomic<unsigned> loads;
    TrustedSignerList flickering(installedPath_.c_str(), [](const LibraryFile&) { return ++loads % 2 == 0; });
    PutInPlace(ListText(6, "Nobody"));
    GlobalAddAtomW(kNewListAtom);

    std::array<std::future<void>, 4> threads;
    for (auto& thread : threads) {
        thread = std::async(std::launch::async, [&] {
            for (int round = 0; round < 25; ++round)
                EXPECT_FALSE(CheckSignerAllowList(Held(stranger_), BuiltInSignerLists(), flickering));
        });
    }
}

} // namespace
