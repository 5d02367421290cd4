// Chains of certificates for one usage, built from what the machine already holds: nothing is fetched from the network.
// Any thread may build one.
#pragma once

#include "foundation/win/Certificates.h"

#include <optional>

namespace Faltrix {

// The chain as it stood at `time` (none: now), with `extraStore` searched for the certificates between. Empty when no
// chain can be built; its trust status tells whether it holds.
UniqueCertChain BuildChainFor(const char* usage, PCCERT_CONTEXT certificate, std::optional<FILETIME> time,
                              HCERTSTORE extraStore, DWORD flags);

} // namespace Faltrix
