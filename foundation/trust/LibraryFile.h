// One file, from its check to its use: held open so that nobody can write, rename or delete it meanwhile, and named to
// the loader by the place where the system found it when it was opened, so that the loader comes to the same file. A
// link or junction on the path given may be turned to another folder after the file was opened, so that path, read
// again, can lead elsewhere; the place found has no link left on it. Given the caller's own text, the loader would
// also search its path for a relative name and add ".dll" to one without an extension. Checks read the file through
// Handle(), and the load follows while the object still lives. An object is for one thread.
#pragma once

#include "foundation/win/Handles.h"

#include <string>

namespace Faltrix {

class LibraryFile {
public:
    explicit LibraryFile(const wchar_t* path);

    // The full path as given; empty when the text names no file.
    const std::wstring& Path() const noexcept { return path_; }

    // The held file's own place, every link on the way resolved: the name to give anybody who is to open this very
    // file, the loader and the validation agent among them. Without the "\\?\" prefix where the plain form names the
    // same file; on a volume without a drive letter, by the volume's name ("\\?\Volume{...}\"). Empty while the file
    // is not held.
    const std::wstring& ResolvedPath() const noexcept { return resolvedPath_; }

    // Null when the file could not be opened, or its place not found, and OpenError says why.
    HANDLE Handle() const noexcept { return file_.get(); }
    DWORD OpenError() const noexcept { return openError_; }

    // Loads that very file, unchecked. The result is a Win32 code: ERROR_BAD_PATHNAME for a file without an extension
    // that can only be named with the "\\?\" prefix, which the loader would read as another file.
    DWORD Load(DWORD flags, UniqueModule& library) const;

private:
    std::wstring path_;
    std::wstring resolvedPath_;
    UniqueHandle file_;
    DWORD openError_ = ERROR_SUCCESS;
};

} // namespace Faltrix
