// Chains of certificates for one usage, built from what the machine already holds: nothing is fetched from the network.
// Any thread may build one.
#pragma once

#include "foundation/win/Certificates.h"

#include <optional>
#include <string>
#include <vector>

namespace Faltrix {

// The chain as it stood at `time` (none: now), with `extraStore` searched for the certificates between. Empty when no
// chain can be built; its trust status tells whether it holds.
UniqueCertChain BuildChainFor(const char* usage, PCCERT_CONTEXT certificate, std::optional<FILETIME> time,
                              HCERTSTORE extraStore, DWORD flags);

// The usages that the certificate's extended key usage extension names: nothing when it has no such extension, none
// when the extension cannot be read.
std::optional<std::vector<std::string>> NamedUsagesOf(PCCERT_CONTEXT certificate);

// Whether the chain holds no trust error, and each of its certificates that names its usages names this one or any
// usage. Some systems look only at the end certificate's usages, so an
// authority that was made for other uses would vouch for this one there.
bool IsTrustedFor(const char* usage, PCCERT_CHAIN_CONTEXT chain);

// The same, except that the chain may end in a root that this machine does not trust. Every other error still counts:
// a signature that does not verify, a usage, a constraint, the time, a cycle, revocation. Only for a caller that
// vouches for that root itself.
bool IsTrustedBelowItsRootFor(const char* usage, PCCERT_CHAIN_CONTEXT chain);

} // namespace Faltrix
