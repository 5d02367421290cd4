#include "foundation/trust/ListCabinet.h"

#include "foundation/text/Convert.h"
#include "foundation/text/Path.h"
#include "foundation/win/Module.h"
#include "foundation/win/ScopeExit.h"

#include <fdi.h>
#include <shlwapi.h>

#include <array>
#include <climits>
#include <cstdio>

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

INT_PTR DIAMONDAPI CabinetCopyNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification) noexcept
{
    auto& list = *static_cast<ExtractedList*>(notification->pv);
    switch (type) {
    case fdintCOPY_FILE:
        return !list.Exists() && _stricmp(notification->psz1, kMemberName) == 0 ? list.Create() : kSkipMember;
    case fdintCLOSE_FILE_INFO:
        list.Close(notification->hf, notification->attribs);
        // Ends the extraction: nothing else in the cabinet is wanted.
        return FALSE;
    case fdintNEXT_CABINET:
        // The extractor asks again for a cabinet that it could not use, for as long as it is told to go on.
        return notification->fdie == FDIERROR_NONE ? kContinue : kAbort;
    default:
        return kContinue;
    }
}

HFDI CreateExtractor(decltype(&FDICreate) create, ERF& errors) noexcept
{
    return create([](ULONG size) { return HeapAlloc(GetProcessHeap(), 0, size); },
                  [](void* memory) { HeapFree(GetProcessHeap(), 0, memory); },
                  [](char* cabinet, int, int) {
                      return reinterpret_cast<INT_PTR>(CreateFileA(cabinet, GENERIC_READ,
                                                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
                  },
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

void Extract(const std::wstring& cabinetPath, ExtractedList& list)
{
    const UniqueModule library = LoadSystemLibrary(L"Cabinet.dll");
    if (!library)
        return;
    const auto create = FindExport<decltype(&FDICreate)>(library.get(), "FDICreate");
    const auto copy = FindExport<decltype(&FDICopy)>(library.get(), "FDICopy");
    const auto destroy = FindExport<decltype(&FDIDestroy)>(library.get(), "FDIDestroy");
    if (!create || !copy || !destroy)
        return;

    std::string name = ToNarrow(FileNameOf(cabinetPath), CP_THREAD_ACP);
    std::string folder = ToNarrow(FolderOf(cabinetPath), CP_THREAD_ACP);

    ERF errors{};
    if (const HFDI extractor = CreateExtractor(create, errors)) {
        // Its result says nothing, because it is stopped early when all goes well.
        copy(extractor, name.data(), folder.data(), 0, CabinetCopyNotify, nullptr, &list);
        destroy(extractor);
    }
}

} // namespace

bool ExtractListFromCabinet(const std::wstring& cabinetPath, TrustedSignerList& installed)
{
    ExtractedList list;
    Extract(cabinetPath, list);
    return list.IsComplete() && InstallCandidateList(list.Path(), installed);
}

} // namespace Faltrix
