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

std::wstring_view WithoutLeadingZeros(std::wstring_view digits)
{
    return digits.substr(std::min(digits.find_first_not_of(L'0'), digits.size()));
}

// Serial numbers are compared as numbers. The encoding puts a zero byte before one whose first byte is 0x80 or more,
// to keep it positive, and a listing of the certificate may show it either way.
bool IsRefusedSerial(const CRYPT_INTEGER_BLOB& serial, const SignerLists& lists)
{
    const std::wstring text = SerialText(serial);
    return std::ranges::any_of(lists.refusedSerials, [&](const std::wstring& entry) {
        return EqualsIgnoreCase(WithoutLeadingZeros(entry), WithoutLeadingZeros(text));
    });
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
        return EndsInOneOf(*chain, lists.rootThumbprints);
    });
}

// The chain that Windows likes best vouches for its root only without any trust error: a certificate in it may carry
// a signature that no key of its issuer made, or be an authority that was made for other uses.
bool BestChainReachesListedRoot(PCCERT_CHAIN_CONTEXT best, const SignerLists& lists)
{
    return IsTrustedFor(szOID_PKIX_KP_CODE_SIGNING, best) && EndsInListedRoot(best, lists);
}

// A chain of lower quality may also end in a listed root that this machine does not trust: the list vouches for that
// root then, in the machine's place. That is the one error forgiven, and only where that root ends the chain.
bool LowerChainReachesListedRoot(PCCERT_CHAIN_CONTEXT lower, const SignerLists& lists)
{
    return IsTrustedBelowListedRootFor(szOID_PKIX_KP_CODE_SIGNING, lower, lists.rootThumbprints) &&
           EndsInListedRoot(lower, lists);
}

// With cross-certificates the chain that Windows likes best may end in another root than the one we list, which a
// chain of lower quality may reach.
bool ReachesListedRoot(PCCERT_CHAIN_CONTEXT best, const SignerLists& lists)
{
    const std::span lower(best->rgpLowerQualityChainContext, best->cLowerQualityChainContext);
    return lists.rootThumbprints.empty() || BestChainReachesListedRoot(best, lists) ||
           std::ranges::any_of(lower,
                               [&](PCCERT_CHAIN_CONTEXT other) { return LowerChainReachesListedRoot(other, lists); });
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

SignerRefusal JudgeSigner(const EmbeddedSignature& signature, DWORD index, const SignerLists& lists,
                          CountersignatureCheck checkCountersignature)
{
    const std::optional<SignerInfo> signer = signature.Signer(index);
    if (!signer)
        return SignerRefusal::NoSignature;
    if (IsRefusedSerial((*signer)->SerialNumber, lists))
        return SignerRefusal::RefusedSerial;

    const UniqueCertificate certificate = signature.CertificateOf(**signer);
    if (!certificate)
        return SignerRefusal::SignerNotFound;
    if (!IsOfListedOrganisation(certificate.get(), lists))
        return SignerRefusal::Organisation;

    std::optional<FILETIME> signingTime;
    if (!ReadSigningTime(**signer, signature.Certificates(), signingTime, checkCountersignature))
        return SignerRefusal::SigningTime;

    const UniqueCertChain chain = BuildChainFor(szOID_PKIX_KP_CODE_SIGNING, certificate.get(), signingTime,
                                                signature.Certificates(), CERT_CHAIN_RETURN_LOWER_QUALITY_CONTEXTS);
    if (!chain || !IsTrustedFor(szOID_PKIX_KP_CODE_SIGNING, chain.get()))
        return SignerRefusal::Chain;
    if (!ReachesListedRoot(chain.get(), lists))
        return SignerRefusal::Root;
    if (!MeetsAuthenticodePolicy(chain.get()))
        return SignerRefusal::Policy;
    return signature.IsSignedBy(index, certificate.get()) ? SignerRefusal::None : SignerRefusal::Signature;
}

} // namespace

bool MatchFileSigner(const LibraryFile& file, const SignerLists& lists, CountersignatureCheck checkCountersignature)
{
    return JudgeFileSigner(file, lists, checkCountersignature) == SignerRefusal::None;
}

SignerRefusal JudgeFileSigner(const LibraryFile& file, const SignerLists& lists,
                              CountersignatureCheck checkCountersignature)
{
    const EmbeddedSignature signature(file);
    const DWORD count = signature.SignerCount();
    SignerRefusal furthest = SignerRefusal::NoSignature;
    for (DWORD index = 0; index < count; ++index) {
        const SignerRefusal refusal = JudgeSigner(signature, index, lists, checkCountersignature);
        if (refusal == SignerRefusal::None)
            return VerifyFileHash(file) ? SignerRefusal::None : SignerRefusal::FileHash;
        furthest = std::max(furthest, refusal);
    }
    return furthest;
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
