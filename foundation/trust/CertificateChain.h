// Chains of certificates for one usage, built from what the machine already holds: nothing is fetched from the network.
// Any thread may build one.
#pragma once

#include "foundation/trust/EmbeddedSignature.h"
#include "foundation/win/Certificates.h"

#include <optional>
#include <span>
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

// Whether the simple chain ends in a certificate whose thumbprint is one of `roots`.
bool EndsInOneOf(const CERT_SIMPLE_CHAIN& chain, std::span<const std::optional<Thumbprint>> roots);

// The same as IsTrustedFor, except that a simple chain may end in a root that this machine does not trust when that
// root is one of `roots`, for a caller that vouches for those roots itself; not when the machine refuses that root
// outright, which its chains do not always say. The error is forgiven on that simple chain alone, and every other error
// still counts: a signature that does not verify, a usage, a constraint, the time, a cycle, revocation.
bool IsTrustedBelowListedRootFor(const char* usage, PCCERT_CHAIN_CONTEXT chain,
                                 std::span<const std::optional<Thumbprint>> roots);

} // namespace Faltrix
