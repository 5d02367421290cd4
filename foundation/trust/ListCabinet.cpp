#include "foundation/trust/ListCabinet.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Path.h"
#include "foundation/win/Module.h"
#include "foundation/win/ScopeExit.h"

#include <fdi.h>
#include <shlwapi.h>

#include <array>
#include <charconv>
#include <climits>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>

namespace Faltrix {
namespace {

using PathBuffer = std::array<wchar_t, MAX_PATH>;

constexpr char kMemberName[] = "trusted.js";
constexpr DWORD kMemberAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Answers to the extractor.
constexpr INT_PTR kContinue = 0;
constexpr INT_PTR kSkipMember = 0;
constexpr INT_PTR kAbort = -1;

// The extractor knows a file as a number, for which we give it the handle; the invalid handle is its -1. Descriptors of
// the C run-time would not do: it takes 0 for "no file", and may yet close that.
HANDLE HandleOf(INT_PTR file) noexcept
{
    return reinterpret_cast<HANDLE>(file);
}

// The extractor opens the cabinet by a name of ours, one that no file can have, and is given the held cabinet for it:
// opened again by its path, the cabinet could be another file by now, and by the path's narrow form a file in another
// folder altogether. Any other name is that of a further cabinet of a set.
constexpr char kHeldMark = '|';

std::string HeldNameOf(HANDLE cabinet)
{
    std::array<char, 2 * sizeof(uintptr_t)> digits{};
    const auto written =
        std::to_chars(digits.data(), digits.data() + digits.size(), reinterpret_cast<uintptr_t>(cabinet), 16);
    return kHeldMark + std::string(digits.data(), written.ptr);
}

INT_PTR OpenCabinet(char* path, int, int) noexcept
{
    const std::string_view name = std::string_view(path).substr(std::string_view(path).find_last_of('\\') + 1);
    if (name.starts_with(kHeldMark)) {
        uintptr_t cabinet = 0;
        const auto [end, error] = std::from_chars(name.data() + 1, name.data() + name.size(), cabinet, 16);
        if (error != std::errc() || end != name.data() + name.size())
            return reinterpret_cast<INT_PTR>(INVALID_HANDLE_VALUE);
        // A file of its own for each time, so that the extractor's reading moves no other reader's place.
        return reinterpret_cast<INT_PTR>(
            ReOpenFile(reinterpret_cast<HANDLE>(cabinet), GENERIC_READ, FILE_SHARE_READ, 0));
    }

    // The folder was made narrow in this code page, so the name goes back the same way.
    std::array<wchar_t, CB_MAX_CAB_PATH + CB_MAX_CABINET_NAME> widePath{};
    if (!MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, widePath.data(), static_cast<int>(widePath.size())))
        return reinterpret_cast<INT_PTR>(INVALID_HANDLE_VALUE);
    UniqueHandle file =
        OpenFileHandle(widePath.data(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    // A link on the way there may lead to a device, whose reading may never end.
    if (!file || GetFileType(file.get()) != FILE_TYPE_DISK)
        return reinterpret_cast<INT_PTR>(INVALID_HANDLE_VALUE);
    return reinterpret_cast<INT_PTR>(file.release());
}

// The temporary file that the member is written to, deleted with the object.
class ExtractedList {
public:
    ExtractedList() = default;
    ExtractedList(const ExtractedList&) = delete;
    ExtractedList& operator=(const ExtractedList&) = delete;

    ~ExtractedList()
    {
        if (!Exists())
            return;
        // A read-only file cannot be deleted.
        SetFileAttributesW(Path(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Path());
    }

    const wchar_t* Path() const noexcept { return path_.data(); }
    bool Exists() const noexcept { return path_[0] != L'\0'; }
    bool IsComplete() const noexcept { return complete_; }

    // The open file, or kAbort.
    INT_PTR Create() noexcept
    {
        PathBuffer folder;
        PathBuffer placeholder;
        const DWORD length = GetTempPathW(MAX_PATH, folder.data());
        if (length == 0 || length >= MAX_PATH || !GetTempFileNameW(folder.data(), L"trustedjs", 0, placeholder.data()))
            return kAbort;
        const ScopeExit removePlaceholder([&] { DeleteFileW(placeholder.data()); });

        // Windows picks the way to check a signature by the extension. Only the placeholder's name was reserved, so a
        // file that is there already is somebody else's.
        PathBuffer script = placeholder;
        if (!PathRenameExtensionW(script.data(), L".js"))
            return kAbort;
        UniqueHandle file = OpenFileHandle(script.data(), GENERIC_WRITE, 0, CREATE_NEW);
        if (!file)
            return kAbort;
        path_ = script;
        return reinterpret_cast<INT_PTR>(file.release());
    }

    void Close(INT_PTR file, DWORD attributes) noexcept
    {
        complete_ = CloseHandle(HandleOf(file));
        SetFileAttributesW(Path(), attributes & kMemberAttributes);
    }

private:
    PathBuffer path_{};
    bool complete_ = false;
};

// What the extraction keeps between the extractor's notifications.
struct Extraction {
    ExtractedList list;
    // A member may go on into a further cabinet, which the extractor looks for in the folder that it is told by its
    // narrow name: only where that name leads to the held cabinet's folder and no other. Empty where none is followed.
    std::wstring folder;
};

// The name of a further cabinet comes from the cabinet before it, and must lead to a file in the held cabinet's folder
// as the extractor will open it there: not to one elsewhere ("..\other.cab"), nor to a device, whose name ("COM1.cab")
// is read as the device's in any folder and whose reading may never end. Nor may it pass for the name by which the
// held cabinet is given.
bool LeadsIntoTheFolder(const std::wstring& folder, std::string_view name) noexcept
{
    if (name.find(kHeldMark) != name.npos)
        return false;
    try {
        return FullPathOf((folder + ToWide(name, CP_THREAD_ACP)).c_str()).starts_with(folder);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

INT_PTR DIAMONDAPI CabinetCopyNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification) noexcept
{
    auto& extraction = *static_cast<Extraction*>(notification->pv);
    auto& list = extraction.list;
    switch (type) {
    case fdintCOPY_FILE:
        return !list.Exists() && _stricmp(notification->psz1, kMemberName) == 0 ? list.Create() : kSkipMember;
    case fdintCLOSE_FILE_INFO:
        list.Close(notification->hf, notification->attribs);
        // Ends the extraction: nothing else in the cabinet is wanted.
        return FALSE;
    case fdintNEXT_CABINET:
        // The extractor asks again for a cabinet that it could not use, for as long as it is told to go on.
        return notification->fdie == FDIERROR_NONE && !extraction.folder.empty() &&
                       LeadsIntoTheFolder(extraction.folder, notification->psz1)
                   ? kContinue
                   : kAbort;
    default:
        return kContinue;
    }
}

HFDI CreateExtractor(decltype(&FDICreate) create, ERF& errors) noexcept
{
    return create([](ULONG size) { return HeapAlloc(GetProcessHeap(), 0, size); },
                  [](void* memory) { HeapFree(GetProcessHeap(), 0, memory); }, OpenCabinet,
                  [](INT_PTR file, void* data, UINT size) -> UINT {
                      DWORD done = 0;
                      return ReadFile(HandleOf(file), data, size, &done, nullptr) ? done : UINT_MAX;
                  },
                  [](INT_PTR file, void* data, UINT size) -> UINT {
                      DWORD done = 0;
                      return WriteFile(HandleOf(file), data, size, &done, nullptr) ? done : UINT_MAX;
                  },
                  [](INT_PTR file) { return CloseHandle(HandleOf(file)) ? 0 : -1; },
                  [](INT_PTR file, LONG distance, int origin) {
                      static_assert(SEEK_SET == FILE_BEGIN && SEEK_CUR == FILE_CURRENT && SEEK_END == FILE_END);
                      return static_cast<LONG>(SetFilePointer(HandleOf(file), distance, nullptr, origin));
                  },
                  cpuUNKNOWN, &errors);
}

void Extract(const LibraryFile& cabinet, Extraction& extraction)
{
    if (!cabinet.Handle())
        return;
    const UniqueModule library = LoadSystemLibrary(L"Cabinet.dll");
    if (!library)
        return;
    const auto create = FindExport<decltype(&FDICreate)>(library.get(), "FDICreate");
    const auto copy = FindExport<decltype(&FDICopy)>(library.get(), "FDICopy");
    const auto destroy = FindExport<decltype(&FDIDestroy)>(library.get(), "FDIDestroy");
    if (!create || !copy || !destroy)
        return;

    std::string name = HeldNameOf(cabinet.Handle());
    const std::wstring_view wideFolder = FolderOf(cabinet.ResolvedPath());
    if (CanRepresent(wideFolder, CP_THREAD_ACP))
        extraction.folder = wideFolder;
    std::string folder = ToNarrow(extraction.folder, CP_THREAD_ACP);

    ERF errors{};
    if (const HFDI extractor = CreateExtractor(create, errors)) {
        // Its result says nothing, because it is stopped early when all goes well.
        copy(extractor, name.data(), folder.data(), 0, CabinetCopyNotify, nullptr, &extraction);
        destroy(extractor);
    }
}

} // namespace

bool ExtractListFromCabinet(const LibraryFile& cabinet, TrustedSignerList& installed)
{
    Extraction extraction;
    Extract(cabinet, extraction);
    return extraction.list.IsComplete() && InstallCandidateList(extraction.list.Path(), installed);
}

} // namespace Faltrix
