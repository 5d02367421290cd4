// Reads when a file was signed from the time stamp on its signature. Any thread may call it.
#pragma once

#include "foundation/win/Certificates.h"

#include <optional>

namespace Faltrix {

// Takes the time from the signer's first countersignature or RFC 3161 token. `time` is left empty when there is no such
// stamp or it states no UTCTime. False when the stamp is malformed.
bool ReadSigningTime(const CMSG_SIGNER_INFO& signer, std::optional<FILETIME>& time);

} // namespace Faltrix
