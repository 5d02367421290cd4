#include "foundation/trust/CertificateChain.h"

#include "foundation/trust/CryptBytes.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

namespace Faltrix {

UniqueCertChain BuildChainFor(const char* usage, PCCERT_CONTEXT certificate, std::optional<FILETIME> time,
                              HCERTSTORE extraStore, DWORD flags)
{
    char* usages[] = {const_cast<char*>(usage)};
    CERT_CHAIN_PARA request{};
    request.cbSize = sizeof(request);
    request.RequestedUsage = {USAGE_MATCH_TYPE_AND, {1, usages}};

    UniqueCertChain chain;
    if (!CertGetCertificateChain(nullptr, certificate, time ? &*time : nullptr, extraStore, &request,
                                 flags | CERT_CHAIN_CACHE_ONLY_URL_RETRIEVAL, nullptr, chain.put()))
        return {};
    return chain;
}

std::optional<std::vector<std::string>> NamedUsagesOf(PCCERT_CONTEXT certificate)
{
    const CERT_INFO& info = *certificate->pCertInfo;
    const CERT_EXTENSION* extension = CertFindExtension(szOID_ENHANCED_KEY_USAGE, info.cExtension, info.rgExtension);
    if (!extension)
        return std::nullopt;
    const std::vector<BYTE> decoded = DecodeCryptObject(X509_ENHANCED_KEY_USAGE, BytesOf(extension->Value));
    const auto* usages = DecodedAs<CERT_ENHKEY_USAGE>(decoded);
    std::vector<std::string> named;
    for (const char* usage :
         usages ? std::span(usages->rgpszUsageIdentifier, usages->cUsageIdentifier) : std::span<char* const>()) {
        if (usage)
            named.emplace_back(usage);
    }
    return named;
}

namespace {

// Whether this user or the machine has put the certificate among those that it never trusts. Windows marks a chain
// through it as explicitly distrusted, but not every system that runs us does.
bool IsRefusedByMachine(PCCERT_CONTEXT certificate)
{
    return std::ranges::any_of(
        std::array{CERT_SYSTEM_STORE_CURRENT_USER, CERT_SYSTEM_STORE_LOCAL_MACHINE}, [&](DWORD place) {
            const UniqueCertStore refused(
                CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0,
                              place | CERT_STORE_OPEN_EXISTING_FLAG | CERT_STORE_READONLY_FLAG, L"Disallowed"));
            return refused && UniqueCertificate(CertFindCertificateInStore(refused.get(), X509_ASN_ENCODING, 0,
                                                                           CERT_FIND_EXISTING, certificate, nullptr));
        });
}

// Whether the chain holds no trust error but those that `forgivenOn` forgives on each simple chain, and the usage rule
// of IsTrustedFor. The chain context's own status may hold only what was forgiven on one of its simple chains.
template <typename Forgiven>
bool HoldsFor(const char* usage, PCCERT_CHAIN_CONTEXT chain, Forgiven forgivenOn)
{
    const auto allows = [&](const CERT_CHAIN_ELEMENT* element) {
        const std::optional<std::vector<std::string>> named = NamedUsagesOf(element->pCertContext);
        return !named || std::ranges::any_of(*named, [&](std::string_view one) {
            return one == usage || one == szOID_ANY_ENHANCED_KEY_USAGE;
        });
    };
    DWORD forgiven = CERT_TRUST_NO_ERROR;
    const auto holds = [&](const CERT_SIMPLE_CHAIN* simple) {
        const DWORD errors = simple->TrustStatus.dwErrorStatus;
        const DWORD forgivenHere = errors == CERT_TRUST_NO_ERROR ? CERT_TRUST_NO_ERROR : errors & forgivenOn(*simple);
        forgiven |= forgivenHere;
        return errors == forgivenHere && std::ranges::all_of(std::span(simple->rgpElement, simple->cElement), allows);
    };
    return chain && std::ranges::all_of(std::span(chain->rgpChain, chain->cChain), holds) &&
           (chain->TrustStatus.dwErrorStatus & ~forgiven) == CERT_TRUST_NO_ERROR;
}

} // namespace

bool IsTrustedFor(const char* usage, PCCERT_CHAIN_CONTEXT chain)
{
    return HoldsFor(usage, chain, [](const CERT_SIMPLE_CHAIN&) { return CERT_TRUST_NO_ERROR; });
}

bool EndsInOneOf(const CERT_SIMPLE_CHAIN& chain, std::span<const std::optional<Thumbprint>> roots)
{
    if (chain.cElement == 0)
        return false;
    const std::optional<Thumbprint> root = ThumbprintOf(chain.rgpElement[chain.cElement - 1]->pCertContext);
    return root && std::ranges::count(roots, root) != 0;
}

bool IsTrustedBelowListedRootFor(const char* usage, PCCERT_CHAIN_CONTEXT chain,
                                 std::span<const std::optional<Thumbprint>> roots)
{
    return HoldsFor(usage, chain, [&](const CERT_SIMPLE_CHAIN& simple) {
        const bool vouched =
            EndsInOneOf(simple, roots) && !IsRefusedByMachine(simple.rgpElement[simple.cElement - 1]->pCertContext);
        return vouched ? CERT_TRUST_IS_UNTRUSTED_ROOT : CERT_TRUST_NO_ERROR;
    });
}

} // namespace Faltrix
