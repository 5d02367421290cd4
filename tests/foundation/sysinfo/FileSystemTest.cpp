#include "foundation/sysinfo/FileSystem.h"

#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace Faltrix {
namespace {

using Standin::WriteFileBytes;

class FileSystem : public testing::Test {
protected:
    bool exists(const wchar_t* name) { return GetFileAttributesW((folder / name).c_str()) != INVALID_FILE_ATTRIBUTES; }

    Testing::TempFolder folder;
};

TEST_F(FileSystem, TellsFilesFromFolders)
{
    const std::wstring file = folder / L"file";
    WriteFileBytes(file, "");
    for (const wchar_t* path : {file.c_str(), folder.path().c_str(), L"C:\\missing", L"", {}}) {
        EXPECT_EQ(FileExists(path), path == file.c_str());
        EXPECT_EQ(IsRegularFile(path), path == file.c_str());
        EXPECT_EQ(DirectoryExists(path), path == folder.path().c_str());
    }
}

TEST_F(FileSystem, CreatesMissingParentsAndSaysWhenItCannot)
{
    WriteFileBytes(folder / L"file", "");
    const struct {
        std::wstring path;
        bool result;
        DWORD error;
    } cases[] = {
        {folder / L"a\\b\\c\\", true, ERROR_SUCCESS}, {folder / L"a\\b", true, ERROR_ALREADY_EXISTS},
        {L"relative\\b", true, ERROR_SUCCESS},        {L"\\rooted\\b", true, ERROR_SUCCESS},
        {folder / L"file", false, ERROR_CANNOT_MAKE}, {folder / L"file\\b", false, ERROR_CANNOT_MAKE},
        {L"", false, ERROR_INVALID_PARAMETER},
    };
    for (const auto& expected : cases) {
        SCOPED_TRACE(&expected - cases);
        DWORD error = 1;
        EXPECT_EQ(CreateDirectoryPath(expected.path.c_str(), &error), expected.result);
        EXPECT_EQ(error, expected.error);
        EXPECT_EQ(DirectoryExists(expected.path.c_str()), expected.result);
    }
}

TEST_F(FileSystem, DeletesWhatItCanAndSaysWhenThatWasNotAll)
{
    for (const wchar_t* name : {L"a.txt", L"busy.log", L"z.log", L"sub\\deep\\b.txt"})
        WriteFileBytes(folder / name, "");
    SetFileAttributesW((folder / L"a.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_TRUE(DeleteFilesInFolder((folder / L"*.txt").c_str(), false));
    EXPECT_FALSE(exists(L"a.txt"));

    UniqueHandle busy = OpenFileHandle((folder / L"busy.log").c_str(), GENERIC_READ, 0, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFilesInFolder((folder / L"*.*").c_str(), false));
    EXPECT_FALSE(exists(L"z.log"));
    EXPECT_TRUE(exists(L"sub\\deep\\b.txt"));

    busy.reset();
    EXPECT_TRUE(RemoveDirectoryTree(folder.path().c_str()));
    EXPECT_FALSE(DirectoryExists(folder.path().c_str()));
}

TEST_F(FileSystem, SplitsAModulesPathAndLoadsFromTheSystemFolderAlone)
{
    const std::wstring planted = folder / L"cabinet.dll";
    WriteFileBytes(planted, Standin::ReadFileBytes(Standin::StagedFile(L"QvRtMui.dll")));
    const UniqueModule library = LoadSystemLibrary(planted.c_str());
    ASSERT_TRUE(library);

    std::wstring place;
    std::wstring name;
    EXPECT_TRUE(SplitModulePath(library.get(), place, true, name));
    EXPECT_EQ(ToLowerAscii(place), L"c:\\windows\\system32\\");
    EXPECT_EQ(name, L"cabinet.dll");
    EXPECT_TRUE(SplitModulePath(library.get(), place, false, name));
    EXPECT_EQ(ToLowerAscii(place), L"c:\\windows\\system32");

    EXPECT_FALSE(LoadSystemLibrary(Standin::StagedFile(L"QvRtMui.dll").c_str()));
}

// Wine cannot remove a link to a folder that is not empty, so the results are not looked at.
TEST_F(FileSystem, NeverFollowsADirectoryLink)
{
    const std::wstring linked = Standin::BuiltFile(L"tests\\foundation\\linked\\");
    WriteFileBytes(linked + L"outside\\precious", "");
    WriteFileBytes(linked + L"tree\\own", "");
    ASSERT_TRUE(FileExists((linked + L"tree\\link\\precious").c_str()));

    RemoveDirectoryTree((linked + L"tree").c_str());
    RemoveDirectoryTree((linked + L"tree\\link").c_str());
    EXPECT_FALSE(FileExists((linked + L"tree\\own").c_str()));
    EXPECT_TRUE(FileExists((linked + L"outside\\precious").c_str()));
}

} // namespace
} // namespace Faltrix
