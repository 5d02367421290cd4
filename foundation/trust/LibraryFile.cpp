#include "foundation/trust/LibraryFile.h"

#include "foundation/sysinfo/FileSystem.h"
#include "foundation/text/Path.h"

#include <string_view>

namespace Faltrix {
namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

// Empty, with the reason in GetLastError, when the system cannot say.
std::wstring FinalPathOf(HANDLE file, DWORD volumeForm)
{
    const DWORD form = FILE_NAME_NORMALIZED | volumeForm;
    const DWORD room = GetFinalPathNameByHandleW(file, nullptr, 0, form);
    if (room == 0)
        return {};
    std::wstring path(room, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(file, path.data(), room, form);
    if (length == 0 || length >= room) {
        if (length)
            SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return {};
    }
    path.resize(length);
    return path;
}

// Others are told the plain form, which is read anew and so must come back to the same text: a name that ends in a
// dot or a space, or is that of a device, would name another file in it.
std::wstring PlainFormOf(const std::wstring& resolved)
{
    std::wstring plain;
    if (resolved.starts_with(kLongUncPrefix))
        plain = L"\\\\" + resolved.substr(kLongUncPrefix.size());
    else if (resolved.starts_with(kLongPrefix))
        plain = resolved.substr(kLongPrefix.size());
    else
        return resolved;
    return FullPathOf(plain.c_str()) == plain ? plain : resolved;
}

// A volume that has no drive letter, or is mounted only in a folder, has no place in the drive-letter form; the
// volume's own name, "\\?\Volume{...}\", is taken by the loader and the agent alike and is kept whole. Empty, with
// the drive-letter form's reason in GetLastError, when neither can be had.
std::wstring PlaceOf(HANDLE file)
{
    if (std::wstring onDrive = FinalPathOf(file, VOLUME_NAME_DOS); !onDrive.empty())
        return PlainFormOf(onDrive);
    const DWORD error = GetLastError();
    std::wstring onVolume = FinalPathOf(file, VOLUME_NAME_GUID);
    if (onVolume.empty())
        SetLastError(error);
    return onVolume;
}

} // namespace

LibraryFile::LibraryFile(const wchar_t* path) : path_(FullPathOf(path))
{
    // Others may still read it, the loader among them.
    file_ = OpenFileHandle(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (file_)
        resolvedPath_ = PlaceOf(file_.get());
    // A file whose place is unknown can only be named by the path, which may lead elsewhere by now.
    if (resolvedPath_.empty()) {
        const DWORD error = GetLastError();
        openError_ = error ? error : ERROR_OPEN_FAILED;
        file_.reset();
    }
}

DWORD LibraryFile::Load(DWORD flags, UniqueModule& library) const
{
    if (!file_)
        return openError_;
    // A final dot tells the loader that the name is complete, but only where the name is read anew: behind "\\?\" it
    // stays, and names another file. There a name without an extension has no form that the loader reads as this file,
    // which it would otherwise give ".dll".
    std::wstring name = resolvedPath_;
    if (ExtensionOf(name).empty()) {
        if (name.starts_with(kLongPrefix))
            return ERROR_BAD_PATHNAME;
        name += L'.';
    }
    library.reset(LoadLibraryExW(name.c_str(), nullptr, flags));
    if (library)
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error ? error : ERROR_FILE_NOT_FOUND;
}

} // namespace Faltrix
