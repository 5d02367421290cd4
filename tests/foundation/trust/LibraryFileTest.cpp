#include "foundation/trust/LibraryFile.h"

#include "foundation/win/Module.h"
#include "foundation/win/ScopeExit.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/FolderLink.h"
#include "tests/support/ImportPatch.h"

#include <array>
#include <functional>
#include <vector>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;

// Acts from inside the system's resolution of a held file's place, after the file has been opened.
class WhileResolving {
public:
    explicit WhileResolving(std::function<void()> action) { action_ = std::move(action); }
    WhileResolving(const WhileResolving&) = delete;
    WhileResolving& operator=(const WhileResolving&) = delete;
    ~WhileResolving() { action_ = nullptr; }

private:
    static DWORD WINAPI Resolve(HANDLE file, wchar_t* path, DWORD room, DWORD flags)
    {
        if (action_)
            std::exchange(action_, nullptr)();
        static const auto real = FindExport<decltype(GetFinalPathNameByHandleW)*>(GetModuleHandleW(L"kernel32.dll"),
                                                                                  "GetFinalPathNameByHandleW");
        return real(file, path, room, flags);
    }

    static inline std::function<void()> action_;
    ImportPatch<decltype(GetFinalPathNameByHandleW)> patch_{GetModuleHandleW(nullptr), L"kernel32.dll",
                                                            "GetFinalPathNameByHandleW", Resolve};
};

// Answers for a held file as the system does on a volume that has no drive letter: without the drive-letter form, and
// with `volumeNamed`, with the volume's name.
class WithoutDriveLetter {
public:
    explicit WithoutDriveLetter(bool volumeNamed) { volumeNamed_ = volumeNamed; }

private:
    static DWORD WINAPI Resolve(HANDLE file, wchar_t* path, DWORD room, DWORD flags)
    {
        // VOLUME_NAME_DOS is no bit of its own.
        const DWORD form = flags & (VOLUME_NAME_GUID | VOLUME_NAME_NT | VOLUME_NAME_NONE);
        if (form == VOLUME_NAME_DOS || (form == VOLUME_NAME_GUID && !volumeNamed_)) {
            SetLastError(form == VOLUME_NAME_DOS ? ERROR_PATH_NOT_FOUND : ERROR_NOT_SUPPORTED);
            return 0;
        }
        static const auto real = FindExport<decltype(GetFinalPathNameByHandleW)*>(GetModuleHandleW(L"kernel32.dll"),
                                                                                  "GetFinalPathNameByHandleW");
        return real(file, path, room, flags);
    }

    static inline bool volumeNamed_ = false;
    ImportPatch<decltype(GetFinalPathNameByHandleW)> patch_{GetModuleHandleW(nullptr), L"kernel32.dll",
                                                            "GetFinalPathNameByHandleW", Resolve};
};

// Wine's loader cannot open a path by its volume's name, which Windows' loader takes as it stands; this one is given
// `drive` in its place, and keeps the names that it was given.
class LoaderOfVolumeNames {
public:
    LoaderOfVolumeNames(std::wstring volume, std::wstring drive)
    {
        volume_ = std::move(volume);
        drive_ = std::move(drive);
        names_.clear();
    }

    static const std::vector<std::wstring>& names() { return names_; }

private:
    static HMODULE WINAPI Load(const wchar_t* name, HANDLE file, DWORD flags)
    {
        names_.emplace_back(name);
        std::wstring path = name;
        if (path.starts_with(volume_))
            path.replace(0, volume_.size(), drive_);
        static const auto real =
            FindExport<decltype(LoadLibraryExW)*>(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryExW");
        return real(path.c_str(), file, flags);
    }

    static inline std::wstring volume_;
    static inline std::wstring drive_;
    static inline std::vector<std::wstring> names_;
    ImportPatch<decltype(LoadLibraryExW)> patch_{GetModuleHandleW(nullptr), L"kernel32.dll", "LoadLibraryExW", Load};
};

std::string LoadedBytes(const LibraryFile& file)
{
    UniqueModule library;
    return file.Load(0, library) == ERROR_SUCCESS ? ReadFileBytes(ModulePath(library.get())) : std::string();
}

// A link anywhere on the path, the file's own name among them, may be turned once the file is open: while its place
// is being found, or between then and the load.
TEST(LibraryFile, NamesAndLoadsTheFileOpenedWhereverTheLinksOnItsPathLeadMeanwhile)
{
    const TempFolder folder;
    const std::string good = ReadFileBytes(SignedProbe());
    const std::string evil = ReadFileBytes(UnsignedProbe());
    for (const wchar_t* place : {L"good\\Probe.dll", L"x\\good\\Probe.dll", L"good.dll"})
        WriteFileBytes(folder / place, good);
    for (const wchar_t* place : {L"evil\\Probe.dll", L"x\\evil\\Probe.dll", L"evil.dll"})
        WriteFileBytes(folder / place, evil);
    const FolderLink onFolder(folder.path(), L"current", L"good");
    const FolderLink onFile(folder.path(), L"Probe.dll", L"good.dll");
    const FolderLink inner(folder / L"x", L"current", L"good");
    const FolderLink outer(folder.path(), L"y", L"x");
    const struct {
        const FolderLink& link;
        std::wstring path;
        const wchar_t* good;
        const wchar_t* evil;
    } cases[] = {{onFolder, onFolder / L"Probe.dll", L"good", L"evil"},
                 {onFile, folder / L"Probe.dll", L"good.dll", L"evil.dll"},
                 {inner, outer / L"current\\Probe.dll", L"good", L"evil"}};

    for (const auto& link : cases) {
        {
            const WhileResolving resolving([&] { link.link.turnTo(link.evil); });
            const LibraryFile file(link.path.c_str());
            ASSERT_TRUE(file.Handle()) << link.path;
            EXPECT_TRUE(ReadFileBytes(file.ResolvedPath()) == good) << file.ResolvedPath();
            EXPECT_TRUE(LoadedBytes(file) == good) << link.path;
        }
        link.link.turnTo(link.good);
        const LibraryFile file(link.path.c_str());
        link.link.turnTo(link.evil);
        EXPECT_TRUE(LoadedBytes(file) == good) << link.path;
        link.link.turnTo(link.good);
    }
}

// A file on a volume that is mounted only in a folder, or not at all, is held and loaded by the volume's name; only a
// file whose place has no name at all is refused.
TEST(LibraryFile, NamesAFileOnAVolumeWithoutADriveLetterByTheVolumesName)
{
    const TempFolder folder;
    const std::wstring path = folder / L"Probe.dll";
    const std::string good = ReadFileBytes(SignedProbe());
    WriteFileBytes(path, good);
    const std::wstring drive = path.substr(0, 3);
    std::array<wchar_t, MAX_PATH> volume{};
    ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(drive.c_str(), volume.data(), MAX_PATH));
    const std::wstring onVolume = volume.data() + path.substr(drive.size());

    EXPECT_EQ(LibraryFile(path.c_str()).ResolvedPath(), path);
    {
        const WithoutDriveLetter seam(true);
        const LoaderOfVolumeNames loader(volume.data(), L"\\\\?\\" + drive);
        const LibraryFile file(path.c_str());
        ASSERT_TRUE(file.Handle());
        EXPECT_EQ(file.ResolvedPath(), onVolume);
        EXPECT_TRUE(LoadedBytes(file) == good);
        EXPECT_THAT(loader.names(), testing::ElementsAre(onVolume));
    }
    {
        const WithoutDriveLetter seam(false);
        const LibraryFile file(path.c_str());
        EXPECT_FALSE(file.Handle());
        EXPECT_THAT(file.ResolvedPath(), testing::IsEmpty());
        EXPECT_EQ(file.OpenError(), ERROR_PATH_NOT_FOUND);
        UniqueModule library;
        EXPECT_EQ(file.Load(0, library), ERROR_PATH_NOT_FOUND);
        EXPECT_FALSE(library);
    }
}

// Behind "\\?\" a name is read as it stands, so the final dot that tells the loader that a name without an extension is
// complete would name another file there: the one beside it whose name ends in that dot. Such a file is held, and may
// be judged, but not loaded.
TEST(LibraryFile, LoadsNoOtherFileForOneWithoutAnExtensionThatTheLongFormAloneNames)
{
    const TempFolder folder;
    const std::wstring longForm = L"\\\\?\\" + folder.path() + L'\\';
    const std::string good = ReadFileBytes(SignedProbe());
    const std::string evil = ReadFileBytes(UnsignedProbe());
    const auto write = [](const std::wstring& path, const std::string& bytes) {
        const UniqueHandle file = OpenFileHandle(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW);
        DWORD written = 0;
        ASSERT_TRUE(file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    };
    // Only the long form names a file on a volume without a drive letter, and one named like a device, whose plain form
    // would open that device.
    const ScopeExit removeAll([&] {
        for (const wchar_t* name : {L"bare", L"bare.", L"aux", L"aux."})
            DeleteFileW((longForm + name).c_str());
    });
    write(longForm + L"bare", good);
    write(longForm + L"bare.", evil);
    write(longForm + L"aux", good);
    write(longForm + L"aux.", evil);
    const auto refused = [](const LibraryFile& file) {
        ASSERT_TRUE(file.Handle()) << file.Path() << " " << file.OpenError();
        EXPECT_THAT(file.ResolvedPath(), testing::StartsWith(L"\\\\?\\"));
        UniqueModule library;
        EXPECT_EQ(file.Load(0, library), ERROR_BAD_PATHNAME) << file.ResolvedPath();
        EXPECT_FALSE(library);
    };

    {
        const std::wstring drive = folder.path().substr(0, 3);
        std::array<wchar_t, MAX_PATH> volume{};
        ASSERT_TRUE(GetVolumeNameForVolumeMountPointW(drive.c_str(), volume.data(), MAX_PATH));
        const WithoutDriveLetter seam(true);
        const LoaderOfVolumeNames loader(volume.data(), L"\\\\?\\" + drive);
        refused(LibraryFile((folder / L"bare").c_str()));
    }
    {
        const FolderLink link(folder.path(), L"link", L"aux");
        refused(LibraryFile((folder / L"link").c_str()));
    }
}

} // namespace
