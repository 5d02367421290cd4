// An update that is signed by a signer we do not know yet brings along, in its cabinet, the list that introduces that
// signer. The cabinet is untrusted input; only the list's own signature counts. Any thread may call this.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/trust/TrustedSignerList.h"

namespace Faltrix {

// Hands the held cabinet's member trusted.js to InstallCandidateList, and tells whether it was installed.
bool ExtractListFromCabinet(const LibraryFile& cabinet, TrustedSignerList& installed);

} // namespace Faltrix
