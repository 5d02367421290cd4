#include "foundation/trust/LibraryFile.h"

#include "foundation/text/Path.h"

namespace Faltrix {

LibraryFile::LibraryFile(const wchar_t* path)
{
    const DWORD room = GetFullPathNameW(path, 0, nullptr, nullptr);
    path_.resize(room);
    const DWORD length = GetFullPathNameW(path, room, path_.data(), nullptr);
    path_.resize(length < room ? length : 0);

    // Others may still read it, the loader among them.
    file_ = OpenFileHandle(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    if (!file_) {
        const DWORD error = GetLastError();
        openError_ = error ? error : ERROR_OPEN_FAILED;
    }
}

DWORD LibraryFile::Load(DWORD flags, UniqueModule& library) const
{
    // A final dot tells the loader that the name is complete.
    const std::wstring name = ExtensionOf(path_).empty() ? path_ + L'.' : path_;
    library.reset(LoadLibraryExW(name.c_str(), nullptr, flags));
    if (library)
        return ERROR_SUCCESS;
    const DWORD error = GetLastError();
    return error ? error : ERROR_FILE_NOT_FOUND;
}

} // namespace Faltrix
