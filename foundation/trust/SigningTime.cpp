#include "foundation/trust/SigningTime.h"

#include "foundation/trust/CertificateChain.h"
#include "foundation/trust/CryptBytes.h"
#include "foundation/trust/EmbeddedSignature.h"

#include <bcrypt.h>

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

namespace Faltrix {
namespace {

constexpr std::string_view kCountersignature = szOID_RSA_counterSign;
constexpr std::string_view kTimeStampToken = "1.3.6.1.4.1.311.3.3.1";

// An encoded UTCTime is its tag, its length, YYMMDDHHMMSS and "Z".
constexpr std::string_view kUtcTimeHeader = "\x17\x0D";
constexpr size_t kUtcTimeSize = 15;
constexpr size_t kUtcTimeDigits = 12;
constexpr WORD kFirstYearOf1900s = 70;

// TSTInfo ::= SEQUENCE { version, policy, messageImprint SEQUENCE { hashAlgorithm, hashedMessage }, ... }
constexpr DWORD kImprintField = 2;
constexpr BYTE kOctetStringTag = 0x04;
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

using Bytes = std::vector<BYTE>;

std::span<const BYTE> View(const CRYPT_DATA_BLOB& blob)
{
    return {blob.pbData, blob.cbData};
}

const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::initializer_list<std::string_view> kinds)
{
    for (const CRYPT_ATTRIBUTE& attribute : std::span(attributes.rgAttr, attributes.cAttr)) {
        if (attribute.pszObjId && std::ranges::count(kinds, std::string_view(attribute.pszObjId)))
            return &attribute;
    }
    return nullptr;
}

// The decoded structure lives in the buffer; empty when the data does not decode.
// Moved, never copied: a copy's pointers would still lead into this buffer.
Bytes Decode(const char* structType, std::span<const BYTE> encoded)
{
    return ReadCryptBytes([&](BYTE* buffer, DWORD* size) {
        return CryptDecodeObject(kSignatureEncoding, structType, encoded.data(), static_cast<DWORD>(encoded.size()), 0,
                                 buffer, size);
    });
}

template <typename Structure>
const Structure* As(const Bytes& decoded)
{
    return decoded.size() >= sizeof(Structure) ? reinterpret_cast<const Structure*>(decoded.data()) : nullptr;
}

Bytes DigestOf(std::string_view algorithmOid, std::span<const BYTE> data)
{
    const auto* algorithm = std::ranges::find(kDigestAlgorithms, algorithmOid, &DigestAlgorithm::oid);
    Bytes digest(kLongestDigest);
    DWORD size = static_cast<DWORD>(digest.size());
    if (algorithm == std::end(kDigestAlgorithms) ||
        !CryptHashCertificate2(algorithm->name, 0, nullptr, data.data(), static_cast<DWORD>(data.size()), digest.data(),
                               &size))
        return {};
    digest.resize(size);
    return digest;
}

bool IsDigestOf(std::string_view algorithmOid, std::span<const BYTE> data, std::span<const BYTE> expected)
{
    const Bytes digest = DigestOf(algorithmOid, data);
    return !digest.empty() && std::ranges::equal(digest, expected);
}

std::optional<FILETIME> TimeFromDigits(std::string_view digits)
{
    if (digits.find_first_not_of("0123456789") != digits.npos)
        return std::nullopt;

    const auto pair = [&](size_t index) {
        return static_cast<WORD>((digits[2 * index] - '0') * 10 + (digits[2 * index + 1] - '0'));
    };
    const SYSTEMTIME parts{.wYear = static_cast<WORD>(pair(0) + (pair(0) < kFirstYearOf1900s ? 2000 : 1900)),
                           .wMonth = pair(1),
                           .wDayOfWeek = 0,
                           .wDay = pair(2),
                           .wHour = pair(3),
                           .wMinute = pair(4),
                           .wSecond = pair(5),
                           .wMilliseconds = 0};
    FILETIME time;
    return SystemTimeToFileTime(&parts, &time) ? std::optional(time) : std::nullopt;
}

// A stamper is believed only with a certificate that was good for stamping times when it stamped this one.
bool IsTimeStamper(PCCERT_CONTEXT certificate, FILETIME stampedAt, HCERTSTORE certificates)
{
    const UniqueCertChain chain =
        BuildChainFor(szOID_PKIX_KP_TIMESTAMP_SIGNING, certificate, stampedAt, certificates, 0);
    return chain && chain->TrustStatus.dwErrorStatus == CERT_TRUST_NO_ERROR;
}

Bytes ContentOf(HCRYPTMSG message)
{
    Bytes content = ReadCryptBytes(
        [&](BYTE* buffer, DWORD* size) { return CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, buffer, size); });

    // A token's content is its TSTInfo, a SEQUENCE. Wine hands it back inside the OCTET STRING that carried it.
    if (content.empty() || content.front() != kOctetStringTag)
        return content;
    const Bytes unwrapped = Decode(X509_OCTET_STRING, content);
    const auto* inner = As<CRYPT_DATA_BLOB>(unwrapped);
    return inner ? Bytes(inner->pbData, inner->pbData + inner->cbData) : Bytes();
}

// The token's signer signed its authenticated attributes, and among them the digest of the token's content.
bool IsSignedToken(HCRYPTMSG token, std::span<const BYTE> content, const CMSG_SIGNER_INFO& stamper,
                   PCCERT_CONTEXT certificate)
{
    CMSG_CTRL_VERIFY_SIGNATURE_EX_PARA request{};
    request.cbSize = sizeof(request);
    request.dwSignerIndex = 0;
    request.dwSignerType = CMSG_VERIFY_SIGNER_CERT;
    request.pvSigner = const_cast<CERT_CONTEXT*>(certificate);
    const CRYPT_ATTRIBUTE* digest = FindAttribute(stamper.AuthAttrs, {szOID_RSA_messageDigest});
    if (!CryptMsgControl(token, 0, CMSG_CTRL_VERIFY_SIGNATURE_EX, &request) || !digest || digest->cValue != 1)
        return false;

    const Bytes stated = Decode(X509_OCTET_STRING, View(digest->rgValue[0]));
    const auto* statedDigest = As<CRYPT_DATA_BLOB>(stated);
    return statedDigest && stamper.HashAlgorithm.pszObjId &&
           IsDigestOf(stamper.HashAlgorithm.pszObjId, content, View(*statedDigest));
}

// The token vouches for the signature whose digest its message imprint holds.
bool StampsSignature(std::span<const BYTE> content, const CMSG_SIGNER_INFO& signer)
{
    const Bytes fields = Decode(X509_SEQUENCE_OF_ANY, content);
    const auto* tstInfo = As<CRYPT_SEQUENCE_OF_ANY>(fields);
    if (!tstInfo || tstInfo->cValue <= kImprintField)
        return false;
    const Bytes imprintFields = Decode(X509_SEQUENCE_OF_ANY, View(tstInfo->rgValue[kImprintField]));
    const auto* imprint = As<CRYPT_SEQUENCE_OF_ANY>(imprintFields);
    if (!imprint || imprint->cValue != 2)
        return false;
    const Bytes algorithmFields = Decode(X509_SEQUENCE_OF_ANY, View(imprint->rgValue[0]));
    const auto* algorithm = As<CRYPT_SEQUENCE_OF_ANY>(algorithmFields);
    if (!algorithm || algorithm->cValue == 0)
        return false;

    const Bytes algorithmOid = Decode(X509_OBJECT_IDENTIFIER, View(algorithm->rgValue[0]));
    const Bytes hashed = Decode(X509_OCTET_STRING, View(imprint->rgValue[1]));
    const auto* oid = As<LPSTR>(algorithmOid);
    const auto* hashedMessage = As<CRYPT_DATA_BLOB>(hashed);
    return oid && *oid && hashedMessage && IsDigestOf(*oid, View(signer.EncryptedHash), View(*hashedMessage));
}

// Reads what the stamper states, and keeps it only when `proves` holds for the stamper's certificate, which is looked
// for among `certificates`.
template <typename Proof>
bool TakeProvedTime(const std::optional<SignerInfo>& stamper, HCERTSTORE certificates, Proof proves,
                    std::optional<FILETIME>& time)
{
    std::optional<FILETIME> stated;
    if (!stamper || !ReadStatedTime(**stamper, stated))
        return false;
    if (!stated)
        return true;

    const UniqueCertificate certificate = CertificateIn(certificates, **stamper);
    if (certificate && proves(certificate.get()) && IsTimeStamper(certificate.get(), *stated, certificates))
        time = stated;
    return true;
}

bool ReadCountersignedTime(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& countersignature,
                           HCERTSTORE certificates, CountersignatureCheck checkCountersignature,
                           std::optional<FILETIME>& time)
{
    const auto proves = [&](PCCERT_CONTEXT countersigner) {
        return checkCountersignature(signer, countersignature, countersigner);
    };
    return TakeProvedTime(SignerInfo::FromEncoded(countersignature), certificates, proves, time);
}

bool ReadTokenTime(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& encoded, std::optional<FILETIME>& time)
{
    const UniqueCryptMessage token(CryptMsgOpenToDecode(kSignatureEncoding, 0, 0, 0, nullptr, nullptr));
    if (!token || !CryptMsgUpdate(token.get(), encoded.pbData, encoded.cbData, TRUE))
        return false;

    const std::optional<SignerInfo> stamper = SignerInfo::FromMessage(token.get(), 0);
    const UniqueCertStore certificates(CertOpenStore(CERT_STORE_PROV_MSG, kSignatureEncoding, 0, 0, token.get()));
    const Bytes content = ContentOf(token.get());
    const auto proves = [&](PCCERT_CONTEXT certificate) {
        return IsSignedToken(token.get(), content, **stamper, certificate) && StampsSignature(content, signer);
    };
    return TakeProvedTime(stamper, certificates.get(), proves, time);
}

} // namespace

bool VerifyCountersignature(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& countersignature,
                            PCCERT_CONTEXT countersigner)
{
    Bytes encodedSigner = ReadCryptBytes([&](BYTE* buffer, DWORD* size) {
        return CryptEncodeObject(kSignatureEncoding, PKCS7_SIGNER_INFO, &signer, buffer, size);
    });
    return !encodedSigner.empty() &&
           CryptMsgVerifyCountersignatureEncodedEx(0, kSignatureEncoding, encodedSigner.data(),
                                                   static_cast<DWORD>(encodedSigner.size()), countersignature.pbData,
                                                   countersignature.cbData, CMSG_VERIFY_SIGNER_CERT,
                                                   const_cast<CERT_CONTEXT*>(countersigner), 0, nullptr);
}

bool ReadSigningTime(const CMSG_SIGNER_INFO& signer, HCERTSTORE certificates, std::optional<FILETIME>& time,
                     CountersignatureCheck checkCountersignature)
{
    time.reset();
    const CRYPT_ATTRIBUTE* stamp = FindAttribute(signer.UnauthAttrs, {kCountersignature, kTimeStampToken});
    if (!stamp)
        return true;
    if (stamp->cValue == 0)
        return false;

    const CRYPT_ATTR_BLOB& encoded = stamp->rgValue[0];
    return stamp->pszObjId == kCountersignature
               ? ReadCountersignedTime(signer, encoded, certificates, checkCountersignature, time)
               : ReadTokenTime(signer, encoded, time);
}

bool ReadStatedTime(const CMSG_SIGNER_INFO& stamper, std::optional<FILETIME>& time)
{
    time.reset();
    const CRYPT_ATTRIBUTE* stated = FindAttribute(stamper.AuthAttrs, {szOID_RSA_signingTime});
    if (!stated || stated->cValue == 0)
        return true;

    const std::string_view encoded(reinterpret_cast<const char*>(stated->rgValue[0].pbData), stated->rgValue[0].cbData);
    if (encoded.size() != kUtcTimeSize || !encoded.starts_with(kUtcTimeHeader))
        return true;

    time = TimeFromDigits(encoded.substr(kUtcTimeHeader.size(), kUtcTimeDigits));
    return time.has_value();
}

} // namespace Faltrix
