// One file, from its check to its use: held open so that nobody can write, rename or delete it meanwhile, and named by
// its full path so that the loader comes to the same file. Given the caller's own text, the loader would search its
// path for a relative name and add ".dll" to one without an extension. Checks read the file through Handle(), and the
// load follows while the object still lives. An object is for one thread.
#pragma once

#include "foundation/win/Handles.h"

#include <string>

namespace Faltrix {

class LibraryFile {
public:
    explicit LibraryFile(const wchar_t* path);

    // The full path; empty when the text names no file.
    const std::wstring& Path() const noexcept { return path_; }

    // Null when the file could not be opened, and OpenError says why.
    HANDLE Handle() const noexcept { return file_.get(); }
    DWORD OpenError() const noexcept { return openError_; }

    // Loads that very file, unchecked. The result is a Win32 code.
    DWORD Load(DWORD flags, UniqueModule& library) const;

private:
    std::wstring path_;
    UniqueHandle file_;
    DWORD openError_ = ERROR_SUCCESS;
};

} // namespace Faltrix
