#include "foundation/trust/ListCabinet.h"

#include "foundation/sysinfo/FileSystem.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/FolderLink.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/ResourceUsage.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <vector>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;

// Stands in for the reading of the machine's devices, which may never end (a serial port's does not): each read from a
// handle that is no file on a disk is recorded, and fails.
class DeviceReads {
public:
    DeviceReads() { devices_.clear(); }
    DeviceReads(const DeviceReads&) = delete;
    DeviceReads& operator=(const DeviceReads&) = delete;

    // The final path of each device read, where the system can tell it.
    static const std::vector<std::wstring>& devices() { return devices_; }

private:
    static BOOL WINAPI Read(HANDLE file, void* data, DWORD size, DWORD* done, OVERLAPPED* overlapped)
    {
        if (GetFileType(file) != FILE_TYPE_DISK) {
            std::array<wchar_t, MAX_PATH> path{};
            GetFinalPathNameByHandleW(file, path.data(), MAX_PATH, VOLUME_NAME_DOS);
            devices_.emplace_back(path.data());
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        static const auto real = FindExport<decltype(ReadFile)*>(GetModuleHandleW(L"kernel32.dll"), "ReadFile");
        return real(file, data, size, done, overlapped);
    }

    static inline std::vector<std::wstring> devices_;
    ImportPatch<decltype(ReadFile)> patch_{GetModuleHandleW(nullptr), L"kernel32.dll", "ReadFile", Read};
};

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
        return ExtractListFromCabinet(Held(folder_ / L"update.cab"), list_);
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

// The narrow form of "Ācab" is "Acab", where another cabinet with a newer list lies.
TEST_F(ListCabinet, TakesTheListOutOfTheHeldCabinetThoughItsPathHasNoNarrowForm)
{
    PutInPlace(ListText(6, "Nobody"));
    ASSERT_TRUE(list_.EnsureLoaded());
    WriteFileBytes(folder_ / L"Acab\\update.cab", StoredCabinet(ListText(9, "Nobody"), 0, false));
    WriteFileBytes(folder_ / L"\u0100cab\\update.cab", version7_);

    EXPECT_TRUE(ExtractListFromCabinet(Held(folder_ / L"\u0100cab\\update.cab"), list_));
    EXPECT_EQ(LoadedVersion(), 7);
    EXPECT_THAT(ReadFileBytes(installedPath_), testing::HasSubstr("Another Organisation"));
}

// The extractor looks for a further cabinet in the folder that it was told, which would be "Acab" here.
TEST_F(ListCabinet, FollowsAListIntoTheNextCabinetOfTheHeldOnesFolderAlone)
{
    const auto [first, second] = SpannedCabinets(ListText(7));
    WriteFileBytes(folder_ / L"\u0100cab\\update.cab", first);
    WriteFileBytes(folder_ / L"Acab\\update.cab", first);
    WriteFileBytes(folder_ / L"Acab\\next.cab", second);

    EXPECT_FALSE(ExtractListFromCabinet(Held(folder_ / L"\u0100cab\\update.cab"), list_));
    EXPECT_FALSE(list_.IsLoaded());
    EXPECT_TRUE(ExtractListFromCabinet(Held(folder_ / L"Acab\\update.cab"), list_));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(7));
}

// A link on the held cabinet's path may be turned to another set meanwhile: the list still comes from the held cabinet
// and the further cabinet beside it.
TEST_F(ListCabinet, TakesTheListFromTheHeldSetWhereverALinkOnItsPathLeadsMeanwhile)
{
    const auto [first, second] = SpannedCabinets(ListText(7));
    const auto [otherFirst, otherSecond] = SpannedCabinets(ListText(9, "Altered Organisation"));
    WriteFileBytes(folder_ / L"good\\update.cab", first);
    WriteFileBytes(folder_ / L"good\\next.cab", second);
    WriteFileBytes(folder_ / L"evil\\update.cab", otherFirst);
    WriteFileBytes(folder_ / L"evil\\next.cab", otherSecond);
    const FolderLink link(folder_.path(), L"current", L"good");

    const LibraryFile held = Held(link / L"update.cab");
    link.turnTo(L"evil");
    EXPECT_TRUE(ExtractListFromCabinet(held, list_));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(7));
}

// The cabinet before it names a further cabinet, which the extractor opens in the folder that it was told: not one
// elsewhere, nor a device, by the name that is the device's in every folder or through a link.
TEST_F(ListCabinet, ReadsAFurtherCabinetOnlyFromAFileInTheHeldOnesFolder)
{
    const std::wstring held = folder_ / L"held\\update.cab";
    const std::string rest = SpannedCabinets(ListText(7)).second;
    WriteFileBytes(folder_ / L"other\\next.cab", rest);
    WriteFileBytes(folder_ / L"held\\inner\\next.cab", rest);
    // To a file, which a folder that is left behind could not lead to anything of.
    const FolderLink toDevice(folder_ / L"held", L"device.cab", L"/dev/null");
    const DeviceReads reads;

    for (const char* next : {"..\\other\\next.cab", "COM1.cab", "AUX", "NUL", "device.cab"}) {
        SCOPED_TRACE(next);
        WriteFileBytes(held, SpannedCabinets(ListText(7), next).first);
        EXPECT_FALSE(ExtractListFromCabinet(Held(held), list_));
        EXPECT_FALSE(list_.IsLoaded());
    }
    EXPECT_THAT(reads.devices(), testing::IsEmpty());

    WriteFileBytes(held, SpannedCabinets(ListText(7), "inner\\next.cab").first);
    EXPECT_TRUE(ExtractListFromCabinet(Held(held), list_));
    EXPECT_EQ(ReadFileBytes(installedPath_), ListText(7));
}

// The extractor is told the held cabinet by the number of its handle behind a mark that no file name can hold. A
// cabinet that names its next one so is not given the file of that handle.
TEST_F(ListCabinet, GivesAFurtherCabinetNoFileThatTheProcessHolds)
{
    const std::wstring rest = folder_ / L"rest.cab";
    const auto name = [](HANDLE file) {
        std::array<char, 20> digits{};
        const auto end =
            std::to_chars(digits.data(), digits.data() + digits.size(), reinterpret_cast<uintptr_t>(file), 16).ptr;
        return '|' + std::string(digits.data(), end);
    };
    WriteFileBytes(rest, SpannedCabinets(ListText(7)).second);
    const UniqueHandle open = OpenFileHandle(rest.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_TRUE(open);

    EXPECT_FALSE(Extract(SpannedCabinets(ListText(7), name(open.get())).first));
    EXPECT_FALSE(list_.IsLoaded());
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
    EXPECT_FALSE(Extract(SpannedCabinets(ListText(7), "..\\next.cab").first));
    EXPECT_FALSE(Extract(SpannedCabinets(ListText(7), "NUL").first));
    EXPECT_FALSE(ExtractListFromCabinet(Held(folder_ / L"missing.cab"), list_));
    EXPECT_FALSE(FileExists(installedPath_.c_str()));
    EXPECT_EQ(OpenHandleCount(), handles);
}

} // namespace
