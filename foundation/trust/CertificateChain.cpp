#include "foundation/trust/CertificateChain.h"

#include "foundation/trust/CryptBytes.h"

#include <algorithm>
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

// Whether the chain holds no trust error but the forgiven ones, and the usage rule of IsTrustedFor.
bool HoldsFor(const char* usage, PCCERT_CHAIN_CONTEXT chain, DWORD forgivenErrors)
{
    const auto isClear = [&](const CERT_TRUST_STATUS& status) {
        return (status.dwErrorStatus & ~forgivenErrors) == CERT_TRUST_NO_ERROR;
    };
    const auto allows = [&](const CERT_CHAIN_ELEMENT* element) {
        const std::optional<std::vector<std::string>> named = NamedUsagesOf(element->pCertContext);
        return !named || std::ranges::any_of(*named, [&](std::string_view one) {
            return one == usage || one == szOID_ANY_ENHANCED_KEY_USAGE;
        });
    };
    const auto holds = [&](const CERT_SIMPLE_CHAIN* simple) {
        return isClear(simple->TrustStatus) &&
               std::ranges::all_of(std::span(simple->rgpElement, simple->cElement), allows);
    };
    return chain && isClear(chain->TrustStatus) &&
           std::ranges::all_of(std::span(chain->rgpChain, chain->cChain), holds);
}

} // namespace

bool IsTrustedFor(const char* usage, PCCERT_CHAIN_CONTEXT chain)
{
    return HoldsFor(usage, chain, CERT_TRUST_NO_ERROR);
}

bool IsTrustedBelowItsRootFor(const char* usage, PCCERT_CHAIN_CONTEXT chain)
{
    return HoldsFor(usage, chain, CERT_TRUST_IS_UNTRUSTED_ROOT);
}

} // namespace Faltrix
