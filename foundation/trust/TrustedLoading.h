// The gate in front of every DLL of the suite that is loaded into the process. Any thread may call it, but not under
// the loader lock. Nothing here throws: a file that cannot be checked for lack of memory is refused. Every other
// refusal logs one error line that names the file and the test that refused it.
#pragma once

#include "foundation/win/Handles.h"

namespace Faltrix {

// ERROR_SUCCESS when the validation agent or the signer allow-lists accept the file, ERROR_ACCESS_DENIED when neither
// does, ERROR_INVALID_PARAMETER for a null or empty path. The file is held open while it is checked, so that nobody can
// change it meanwhile; one that cannot be opened so, being open for writing elsewhere, is refused.
DWORD ValidateTrustedFile(const wchar_t* path) noexcept;

// LoadLibraryExW of a file that ValidateTrustedFile accepts, still held open from the check and named by the place
// where it was found, so that a link on the path that is turned meanwhile leads nowhere else. When the result is empty,
// GetLastError tells why.
UniqueModule LoadTrustedLibrary(const wchar_t* path, DWORD flags) noexcept;

} // namespace Faltrix
