#include "foundation/trust/FileSigner.h"

#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/trust/CertificateChain.h"
#include "foundation/trust/FileTrust.h"
#include "foundation/trust/SigningTime.h"

#include <BuildSettings.h>

#include <algorithm>
#include <span>

namespace Faltrix {
namespace {

bool Holds(const std::vector<std::wstring>& list, std::wstring_view text)
{
    return std::ranges::any_of(list, [&](const std::wstring& entry) { return EqualsIgnoreCase(entry, text); });
}

// The blob has the least significant byte first.
std::wstring SerialText(const CRYPT_INTEGER_BLOB& serial)
{
    std::wstring text;
    for (DWORD index = serial.cbData; index > 0; --index)
        text += Format(L"%02x", serial.pbData[index - 1]);
    return text;
}

std::wstring DisplayNameOf(PCCERT_CONTEXT certificate)
{
    const auto read = [&](wchar_t* buffer, DWORD room) {
        return CertGetNameStringW(certificate, CERT_NAME_FRIENDLY_DISPLAY_TYPE, 0, nullptr, buffer, room);
    };
    std::wstring name(read(nullptr, 0), L'\0');
    const DWORD lengthWithNul = read(name.data(), static_cast<DWORD>(name.size()));
    name.resize(lengthWithNul ? lengthWithNul - 1 : 0);
    return name;
}

bool IsOfListedOrganisation(PCCERT_CONTEXT certificate, const SignerLists& lists)
{
    if (lists.organisations.empty())
        return true;
    const std::wstring name = DisplayNameOf(certificate);
    return !name.empty() && Holds(lists.organisations, name);
}

bool EndsInListedRoot(PCCERT_CHAIN_CONTEXT context, const SignerLists& lists)
{
    return std::ranges::any_of(std::span(context->rgpChain, context->cChain), [&](const CERT_SIMPLE_CHAIN* chain) {
        if (chain->cElement == 0)
            return false;
        const std::optional<Thumbprint> root = ThumbprintOf(chain->rgpElement[chain->cElement - 1]->pCertContext);
        return root && std::ranges::count(lists.rootThumbprints, root) != 0;
    });
}

// With cross-certificates the chain that Windows likes best may end in another root than the one we list.
bool ReachesListedRoot(PCCERT_CHAIN_CONTEXT best, const SignerLists& lists)
{
    const auto isListed = [&](PCCERT_CHAIN_CONTEXT context) { return EndsInListedRoot(context, lists); };
    const std::span others(best->rgpLowerQualityChainContext, best->cLowerQualityChainContext);
    return lists.rootThumbprints.empty() || isListed(best) || std::ranges::any_of(others, isListed);
}

bool MeetsAuthenticodePolicy(PCCERT_CHAIN_CONTEXT chain)
{
    CERT_CHAIN_POLICY_PARA policy{};
    policy.cbSize = sizeof(policy);
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof(status);
    return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_AUTHENTICODE, chain, &policy, &status) &&
           status.dwError == ERROR_SUCCESS;
}

bool IsAcceptedSigner(const EmbeddedSignature& signature, DWORD index, const SignerLists& lists,
                      CountersignatureCheck checkCountersignature)
{
    const std::optional<SignerInfo> signer = signature.Signer(index);
    if (!signer || Holds(lists.refusedSerials, SerialText((*signer)->SerialNumber)))
        return false;

    const UniqueCertificate certificate = signature.CertificateOf(**signer);
    if (!certificate || !IsOfListedOrganisation(certificate.get(), lists))
        return false;

    std::optional<FILETIME> signingTime;
    if (!ReadSigningTime(**signer, signature.Certificates(), signingTime, checkCountersignature))
        return false;

    const UniqueCertChain chain = BuildChainFor(szOID_PKIX_KP_CODE_SIGNING, certificate.get(), signingTime,
                                                signature.Certificates(), CERT_CHAIN_RETURN_LOWER_QUALITY_CONTEXTS);
    return chain && chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR && ReachesListedRoot(chain.get(), lists) &&
           MeetsAuthenticodePolicy(chain.get()) && signature.IsSignedBy(index, certificate.get());
}

} // namespace

bool MatchFileSigner(const LibraryFile& file, const SignerLists& lists, CountersignatureCheck checkCountersignature)
{
    const EmbeddedSignature signature(file);
    const DWORD count = signature.SignerCount();
    for (DWORD index = 0; index < count; ++index) {
        if (IsAcceptedSigner(signature, index, lists, checkCountersignature))
            return VerifyFileHash(file);
    }
    return false;
}

bool CheckListFileSigner(const LibraryFile& file)
{
    const EmbeddedSignature signature(file);
    const std::optional<SignerInfo> signer = signature.Signer(0);
    if (!signer || signature.SignerCount() != 1)
        return false;

    const UniqueCertificate certificate = signature.CertificateOf(**signer);
    if (!certificate)
        return false;

    const std::optional<Thumbprint> thumbprint = ThumbprintOf(certificate.get());
    return thumbprint && thumbprint == ParseThumbprint(BuildSettings::kListSignerThumbprint) &&
           signature.IsSignedBy(0, certificate.get()) && VerifyFileHash(file);
}

} // namespace Faltrix
