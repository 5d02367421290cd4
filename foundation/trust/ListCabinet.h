// An update that is signed by a signer we do not know yet brings along, in its cabinet, the list that introduces that
// signer. The cabinet is untrusted input; only the list's own signature counts. Any thread may call this.
#pragma once

#include "foundation/trust/TrustedSignerList.h"

#include <string>

namespace Faltrix {

// Hands the cabinet's member trusted.js to InstallCandidateList, and tells whether it was installed.
bool ExtractListFromCabinet(const std::wstring& cabinetPath, TrustedSignerList& installed);

} // namespace Faltrix
