#include "suite/utility/QvUtilLoader.h"

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "suite/system/PlatformFolders.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace {

using namespace Faltrix;
using namespace Standin;

constexpr wchar_t kPlatformKey[] = L"SOFTWARE\\Velcor\\Platform";

std::wstring Long(const std::wstring& path)
{
    std::array<wchar_t, MAX_PATH> result{};
    GetLongPathNameW(path.c_str(), result.data(), MAX_PATH);
    return result.data();
}

class UtilityLibrary : public testing::Test {
protected:
    UtilityLibrary() { SetText(kPlatformKey, L"CommonFiles Dir64", platform_); }
    ~UtilityLibrary() override { DeleteFileW(L"C:\\Host\\QvUtil.dll"); }

    static std::wstring PutSigned(const std::wstring& folder) { return InstallFile(StagedFile(L"QvUtil.dll"), folder); }
    static std::wstring PutUnsigned(const std::wstring& folder)
    {
        return InstallFile(StagedFile(L"unsigned\\QvUtil.dll"), folder);
    }

    // The file that a new loader loads; empty when it finds none.
    static std::wstring LoadedFile()
    {
        QvUtilLoader loader;
        const DWORD result = loader.Initialize();
        const HMODULE library = GetModuleHandleW(L"QvUtil.dll");
        EXPECT_EQ(result, library ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND);
        EXPECT_EQ(loader.QvGetMachineID() != nullptr, library != nullptr);
        return library ? Long(ModulePath(library)) : L"";
    }

    const Testing::TempFolder folder_;
    const std::wstring platform_ = Long(folder_.path()) + L"\\The Platform";
    const std::wstring versions_ = platform_ + L"\\qvutil\\";
};

TEST_F(UtilityLibrary, BindsWhatIsExportedAndHoldsItsOwnReference)
{
    InstallQvUtil(folder_.path());
    {
        QvUtilLoader loader;
        EXPECT_EQ(loader.QvGetMachineID(), nullptr);
        ASSERT_EQ(loader.Initialize(), ERROR_SUCCESS);
        ASSERT_EQ(loader.Initialize(), ERROR_SUCCESS);
        ASSERT_EQ(QvUtilLoader().Initialize(), ERROR_SUCCESS);

        std::array<wchar_t, 520> first{}, second{};
        EXPECT_EQ(loader.QvGetMachineID()(first.data(), 520, second.data(), 520), ERROR_SUCCESS);
        EXPECT_STREQ(first.data(), kHardwareId);
        EXPECT_STREQ(second.data(), kSoftwareId);
        EXPECT_EQ(loader.QvGetApplicationDataDirectory()(L"KVX", first.data()), ERROR_SUCCESS);
        EXPECT_STREQ(first.data(), L"C:\\ProgramData\\Velcor\\KVX");
        EXPECT_TRUE(loader.QvCreateTask()(L"Nightly", L"scan.exe"));
        EXPECT_EQ(GetText(kScheduledTasksKey, L"Nightly"), L"scan.exe");
        EXPECT_TRUE(loader.QvDeleteTask()(L"Nightly"));
        EXPECT_EQ(loader.EntryPoint("GetCPUVendorID"), nullptr);
        EXPECT_EQ(loader.EntryPoint("NoSuchEntryPoint"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(L"QvUtil.dll"), nullptr);
}

TEST_F(UtilityLibrary, TriesTheFoldersInOrderAndPassesOverAnUnsignedFile)
{
    const std::wstring remembered = platform_ + L"\\Remembered";
    const std::wstring folders[] = {L"C:\\Host", remembered, versions_ + L"1,0,0,0", platform_};
    SetText(kPlatformKey, L"qvutil64_install_dir", remembered + L'\\');
    for (const std::wstring& folder : folders)
        PutSigned(folder);

    for (const std::wstring& folder : folders) {
        EXPECT_EQ(LoadedFile(), folder + L"\\QvUtil.dll");
        PutUnsigned(folder);
    }
    EXPECT_EQ(LoadedFile(), L"");
}

TEST_F(UtilityLibrary, TakesTheHighestVersionFolderAndRemembersItsShortName)
{
    for (const wchar_t* name : {L"1,2,3,4", L"1,10,0,0", L"1,9,9,9", L"3,2,1", L"4,x,0,0", L"2,0,0,0\\inner"})
        PutSigned(versions_ + name);
    ASSERT_TRUE(SetFileAttributesW((versions_ + L"2,0,0,0").c_str(), FILE_ATTRIBUTE_HIDDEN));
    WriteFileBytes(versions_ + L"5,0,0,0", "a file");

    EXPECT_EQ(LoadedFile(), versions_ + L"1,10,0,0\\QvUtil.dll");
    const std::wstring remembered = GetText(kPlatformKey, L"qvutil64_install_dir").value_or(L"");
    EXPECT_EQ(Long(remembered), versions_ + L"1,10,0,0");
    EXPECT_EQ(remembered.find_first_of(L" ,"), remembered.npos);
}

TEST_F(UtilityLibrary, RemembersNothingButAVersionFolderThatLoaded)
{
    PutUnsigned(versions_ + L"2,0,0,0");
    PutSigned(versions_ + L"1,0,0,0");
    const std::wstring inPlatform = PutSigned(platform_);
    EXPECT_EQ(LoadedFile(), inPlatform);
    EXPECT_FALSE(GetValue(kPlatformKey, L"qvutil64_install_dir"));
}

TEST_F(UtilityLibrary, SaysWhyAFolderFailsAndDoesNotCheckWhatIsLoadedAlready)
{
    QvUtilLoader loader;
    EXPECT_EQ(loader.LoadFromFolder(platform_.c_str()), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(loader.LoadFromFolder(std::wstring(249, L'a').c_str()), ERROR_FILENAME_EXCED_RANGE);
    const std::wstring path = PutUnsigned(platform_);
    EXPECT_EQ(loader.LoadFromFolder(platform_.c_str()), ERROR_ACCESS_DENIED);

    const UniqueModule loadedByTheHost(LoadLibraryW(path.c_str()));
    EXPECT_EQ(loader.LoadFromFolder(platform_.c_str()), ERROR_SUCCESS);
}

TEST_F(UtilityLibrary, FindsThePlatformFolderInTheRegistryOrUnderTheCommonFiles)
{
    const auto platformFolder = [](const std::wstring& configured) {
        SetText(kPlatformKey, L"CommonFiles Dir64", configured);
        std::wstring folder = L"stale";
        const DWORD result = GetPlatformFolder(folder);
        EXPECT_EQ(result != ERROR_SUCCESS, folder.empty());
        return Long(folder);
    };
    EXPECT_EQ(platformFolder(platform_), L"");
    EXPECT_EQ(platformFolder(L"C:\\" + std::wstring(400, L'a')), L"");

    std::filesystem::create_directories(platform_);
    EXPECT_EQ(platformFolder(L'"' + platform_), platform_ + L'\\');

    const std::wstring standard = L"C:\\Program Files\\Common Files\\Velcor\\Platform\\";
    std::filesystem::create_directories(standard);
    EXPECT_EQ(platformFolder(L""), standard);
}

} // namespace
