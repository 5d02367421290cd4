#include "foundation/trust/ListCabinet.h"

#include "foundation/sysinfo/FileSystem.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/ResourceUsage.h"

#include <filesystem>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;

// Whatever happens, no temporary file may be left behind.
class ListCabinet : public ListFileTest {
protected:
    ListCabinet()
    {
        GetEnvironmentVariableW(L"TMP", savedTemp_.data(), MAX_PATH);
        SetEnvironmentVariableW(L"TMP", temp_.path().c_str());
    }

    ~ListCabinet() override
    {
        SetEnvironmentVariableW(L"TMP", savedTemp_.data());
        EXPECT_TRUE(std::filesystem::is_empty(temp_.path()));
    }

    bool Extract(const std::string& cabinet)
    {
        WriteFileBytes(folder_ / L"update.cab", cabinet);
        return ExtractListFromCabinet(folder_ / L"update.cab", list_);
    }

    const std::string version7_ = ReadFileBytes(Sample(L"with-list.cab"));

private:
    const TempFolder temp_;
    std::array<wchar_t, MAX_PATH> savedTemp_{};
};

TEST_F(ListCabinet, InstallsANewerList)
{
    PutInPlace(ListText(6, "Nobody"));
    ASSERT_TRUE(list_.EnsureLoaded());
    EXPECT_TRUE(Extract(version7_));
    EXPECT_EQ(LoadedVersion(), 7);
    EXPECT_THAT(ReadFileBytes(installedPath_), testing::HasSubstr("Another Organisation"));
}

TEST_F(ListCabinet, LeavesAnOlderListOut)
{
    PutInPlace(ListText(8));
    ASSERT_TRUE(list_.EnsureLoaded());
    EXPECT_FALSE(Extract(version7_));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(8));
}

TEST_F(ListCabinet, AReadOnlyMemberDoesNotBlockTheNextList)
{
    EXPECT_TRUE(Extract(StoredCabinet(ListText(6), FILE_ATTRIBUTE_READONLY, false)));
    EXPECT_TRUE(Extract(version7_));
}

TEST_F(ListCabinet, InstallsNothingFromABadCabinet)
{
    const std::string whole = StoredCabinet(ListText(7), 0, false);
    EXPECT_FALSE(Extract(ReadFileBytes(Sample(L"without-list.cab"))));
    const size_t handles = OpenHandleCount();

    EXPECT_FALSE(Extract("not a cabinet"));
    EXPECT_FALSE(Extract(whole.substr(0, whole.size() - 3)));
    EXPECT_FALSE(Extract(StoredCabinet(ListText(7, "FORGED"), 0, false)));
    EXPECT_FALSE(Extract(StoredCabinet(ListText(7), 0, true)));
    EXPECT_FALSE(ExtractListFromCabinet(folder_ / L"missing.cab", list_));
    EXPECT_FALSE(FileExists(installedPath_.c_str()));
    EXPECT_EQ(OpenHandleCount(), handles);
}

} // namespace
