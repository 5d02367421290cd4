#include "foundation/trust/CertificateChain.h"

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

} // namespace Faltrix
