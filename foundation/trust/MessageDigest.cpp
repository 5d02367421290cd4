#include "foundation/trust/MessageDigest.h"

#include "foundation/trust/CryptBytes.h"

#include <bcrypt.h>

#include <algorithm>
#include <vector>

namespace Faltrix {
namespace {

constexpr DWORD kLongestDigest = 64;

struct DigestAlgorithm {
    std::string_view oid;
    const wchar_t* name;
};
constexpr DigestAlgorithm kDigestAlgorithms[] = {
    {szOID_OIWSEC_sha1, BCRYPT_SHA1_ALGORITHM},
    {szOID_NIST_sha256, BCRYPT_SHA256_ALGORITHM},
    {szOID_NIST_sha384, BCRYPT_SHA384_ALGORITHM},
    {szOID_NIST_sha512, BCRYPT_SHA512_ALGORITHM},
};

std::vector<BYTE> DigestOf(std::string_view algorithmOid, std::span<const BYTE> data)
{
    const auto* algorithm = std::ranges::find(kDigestAlgorithms, algorithmOid, &DigestAlgorithm::oid);
    std::vector<BYTE> digest(kLongestDigest);
    DWORD size = static_cast<DWORD>(digest.size());
    if (algorithm == std::end(kDigestAlgorithms) ||
        !CryptHashCertificate2(algorithm->name, 0, nullptr, data.data(), static_cast<DWORD>(data.size()), digest.data(),
                               &size))
        return {};
    digest.resize(size);
    return digest;
}

} // namespace

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::initializer_list<std::string_view> kinds)
{
    for (const CRYPT_ATTRIBUTE& attribute : std::span(attributes.rgAttr, attributes.cAttr)) {
        if (attribute.pszObjId && std::ranges::count(kinds, std::string_view(attribute.pszObjId)))
            return &attribute;
    }
    return nullptr;
}

bool IsDigestOf(std::string_view algorithmOid, std::span<const BYTE> data, std::span<const BYTE> expected)
{
    const std::vector<BYTE> digest = DigestOf(algorithmOid, data);
    return !digest.empty() && std::ranges::equal(digest, expected);
}

bool IsSignedOver(HCRYPTMSG message, DWORD index, const CMSG_SIGNER_INFO& signer, PCCERT_CONTEXT certificate,
                  std::span<const BYTE> content)
{
    CMSG_CTRL_VERIFY_SIGNATURE_EX_PARA request{};
    request.cbSize = sizeof(request);
    request.dwSignerIndex = index;
    request.dwSignerType = CMSG_VERIFY_SIGNER_CERT;
    request.pvSigner = const_cast<CERT_CONTEXT*>(certificate);
    const CRYPT_ATTRIBUTE* digest = FindAttribute(signer.AuthAttrs, {szOID_RSA_messageDigest});
    if (!message || !CryptMsgControl(message, 0, CMSG_CTRL_VERIFY_SIGNATURE_EX, &request) || !digest ||
        digest->cValue != 1)
        return false;

    const std::vector<BYTE> stated = DecodeCryptObject(X509_OCTET_STRING, BytesOf(digest->rgValue[0]));
    const auto* statedDigest = DecodedAs<CRYPT_DATA_BLOB>(stated);
    return statedDigest && signer.HashAlgorithm.pszObjId &&
           IsDigestOf(signer.HashAlgorithm.pszObjId, content, BytesOf(*statedDigest));
}

} // namespace Faltrix
