#include "foundation/trust/LibraryFile.h"

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"
#include "tests/support/FolderLink.h"
#include "tests/support/ImportPatch.h"

#include <functional>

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

} // namespace
