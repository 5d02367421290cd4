// One file, named so that a check and the load that follows it cannot come to different ones. Given the caller's own
// text, the loader would search its path for a relative name and add ".dll" to one without an extension.
#pragma once

#include "foundation/win/Handles.h"

#include <string>

namespace Faltrix {

class LibraryFile {
public:
    explicit LibraryFile(const wchar_t* path);

    // The full path; empty when the text names no file.
    const std::wstring& Path() const noexcept { return path_; }

    // Loads that very file, unchecked. The result is a Win32 code.
    DWORD Load(DWORD flags, UniqueModule& library) const;

private:
    std::wstring path_;
};

} // namespace Faltrix
