// The two questions that we put to WinVerifyTrust, about the file behind the handle. Neither shows a window or goes to
// the network. Any thread may ask.
#pragma once

#include "foundation/trust/LibraryFile.h"

namespace Faltrix {

// Whether the file is still the one that was signed. Who signed it is left to the caller.
bool VerifyFileHash(const LibraryFile& file) noexcept;

// The system's own verdict on the file and its signer, revocation aside: 0 or the reason for distrust. A file that
// could not be opened gets the reason for that.
LONG VerifyFileTrust(const LibraryFile& file) noexcept;

} // namespace Faltrix
