/*
 * Finds the time stamp among a signature's unauthenticated attributes and returns its time once it
 * is proved. ReadSigningTime picks the path for a countersignature or for a time stamp token. Both
 * paths end in TakeProvedTime, which reads the stated time, finds the stamper's certificate, runs
 * the proof that belongs to the path and then checks the certificate's right to stamp. Throughout,
 * false means a malformed stamp, while true with an empty time means that there is nothing to rely
 * on.
 */
#include "foundation/trust/SigningTime.h"

#include "foundation/trust/CertificateChain.h"
#include "foundation/trust/CryptBytes.h"
#include "foundation/trust/EmbeddedSignature.h"
#include "foundation/trust/MessageDigest.h"

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Faltrix {
namespace {

constexpr std::string_view kCountersignature = szOID_RSA_counterSign;
constexpr std::string_view kTimeStampToken = "1.3.6.1.4.1.311.3.3.1";

// An encoded UTCTime is its tag, its length, YYMMDDHHMMSS and "Z".
constexpr std::string_view kUtcTimeHeader = "\x17\x0D";
// Two header bytes, twelve digits and the closing "Z" make 15. The header's length byte, 0x0D,
// counts the 13 bytes after it.
constexpr size_t kUtcTimeSize = 15;
constexpr size_t kUtcTimeDigits = 12;
// Two-digit years from 70 are read as 1970 to 1999, and those below as 2000 to 2069.
constexpr WORD kFirstYearOf1900s = 70;

// TSTInfo ::= SEQUENCE { version, policy, messageImprint SEQUENCE { hashAlgorithm, hashedMessage }, ... }
constexpr DWORD kImprintField = 2;
constexpr BYTE kOctetStringTag = 0x04;

using Bytes = std::vector<BYTE>;

std::optional<FILETIME> TimeFromDigits(std::string_view digits)
{
    if (digits.find_first_not_of("0123456789") != digits.npos)
        return std::nullopt;

    // Takes the two digits at position 2 * index, so all twelve digits must be there, as
    // ReadStatedTime ensures. For "240229120000", pair(0) is 24 and the year 2024, pair(1) is 2
    // and pair(2) is 29.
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
    // The conversion also tests the ranges: month 13 or 30 February fails and gives no time. It
    // ignores the day of the week, which can therefore stay 0.
    return SystemTimeToFileTime(&parts, &time) ? std::optional(time) : std::nullopt;
}

// A chain takes a certificate that names no usage at all as good for every usage, stamping times among them.
bool NamesTimeStamping(PCCERT_CONTEXT certificate)
{
    const std::optional<std::vector<std::string>> usages = NamedUsagesOf(certificate);
    return usages && std::ranges::count(*usages, szOID_PKIX_KP_TIMESTAMP_SIGNING) != 0;
}

// A stamper is believed only with a certificate that names stamping times among its usages, and was good for that
// when it stamped this one.
bool IsTimeStamper(PCCERT_CONTEXT certificate, FILETIME stampedAt, HCERTSTORE certificates)
{
    // Has to be asked separately, because the chain check below would let a certificate without
    // named usages through.
    if (!NamesTimeStamping(certificate))
        return false;
    // The chain is judged at the stamped time and not at the present, so a stamper's certificate
    // that has expired since then still counts.
    const UniqueCertChain chain =
        BuildChainFor(szOID_PKIX_KP_TIMESTAMP_SIGNING, certificate, stampedAt, certificates, 0);
    return IsTrustedFor(szOID_PKIX_KP_TIMESTAMP_SIGNING, chain.get());
}

Bytes ContentOf(HCRYPTMSG message)
{
    Bytes content = ReadCryptBytes(
        [&](BYTE* buffer, DWORD* size) { return CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, buffer, size); });

    // A token's content is its TSTInfo, a SEQUENCE. Wine hands it back inside the OCTET STRING that carried it.
    if (content.empty() || content.front() != kOctetStringTag)
        return content;
    // A wrapper that cannot be decoded gives empty content. The inner bytes are copied because the
    // decoded blob lives in `unwrapped`, which ends with this function.
    const Bytes unwrapped = DecodeCryptObject(X509_OCTET_STRING, content);
    const auto* inner = DecodedAs<CRYPT_DATA_BLOB>(unwrapped);
    return inner ? Bytes(inner->pbData, inner->pbData + inner->cbData) : Bytes();
}

// The token vouches for the signature whose digest its message imprint holds.
bool StampsSignature(std::span<const BYTE> content, const CMSG_SIGNER_INFO& signer)
{
    // Goes down one level at a time: TSTInfo, its messageImprint, then the algorithm and the hash
    // inside that. The pointers from DecodedAs look into the buffers they are given, so each
    // buffer is a named local that lasts until the final comparison.
    const Bytes fields = DecodeCryptObject(X509_SEQUENCE_OF_ANY, content);
    const auto* tstInfo = DecodedAs<CRYPT_SEQUENCE_OF_ANY>(fields);
    // Fields count from zero, so reaching index 2 takes at least three of them.
    if (!tstInfo || tstInfo->cValue <= kImprintField)
        return false;
    const Bytes imprintFields = DecodeCryptObject(X509_SEQUENCE_OF_ANY, BytesOf(tstInfo->rgValue[kImprintField]));
    const auto* imprint = DecodedAs<CRYPT_SEQUENCE_OF_ANY>(imprintFields);
    if (!imprint || imprint->cValue != 2)
        return false;
    const Bytes algorithmFields = DecodeCryptObject(X509_SEQUENCE_OF_ANY, BytesOf(imprint->rgValue[0]));
    const auto* algorithm = DecodedAs<CRYPT_SEQUENCE_OF_ANY>(algorithmFields);
    // An algorithm identifier may carry parameters after its OID, so more than one field is
    // accepted here.
    if (!algorithm || algorithm->cValue == 0)
        return false;

    const Bytes algorithmOid = DecodeCryptObject(X509_OBJECT_IDENTIFIER, BytesOf(algorithm->rgValue[0]));
    const Bytes hashed = DecodeCryptObject(X509_OCTET_STRING, BytesOf(imprint->rgValue[1]));
    const auto* oid = DecodedAs<LPSTR>(algorithmOid);
    const auto* hashedMessage = DecodedAs<CRYPT_DATA_BLOB>(hashed);
    // The signer's encrypted hash is digested with the algorithm that the token names, and the
    // result must equal the token's hashed message. A token made for another signature fails here.
    return oid && *oid && hashedMessage && IsDigestOf(*oid, BytesOf(signer.EncryptedHash), BytesOf(*hashedMessage));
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
    // A stamper that states no time is not malformed; it merely leaves `time` as it was.
    if (!stated)
        return true;

    const UniqueCertificate certificate = CertificateIn(certificates, **stamper);
    // All three tests must pass before `time` is written. A failed proof still returns true, so
    // the caller sees an empty time and no error.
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
    // The whole token is passed in one final update, after which its signer, certificates and
    // content can be read from the message.
    const UniqueCryptMessage token(CryptMsgOpenToDecode(kSignatureEncoding, 0, 0, 0, nullptr, nullptr));
    if (!token || !CryptMsgUpdate(token.get(), encoded.pbData, encoded.cbData, TRUE))
        return false;

    const std::optional<SignerInfo> stamper = SignerInfo::FromMessage(token.get(), 0);
    // A token brings its stamper's certificate along, so the search runs in the token's own store
    // and not in that of the file's signature.
    const UniqueCertStore certificates(CertOpenStore(CERT_STORE_PROV_MSG, kSignatureEncoding, 0, 0, token.get()));
    const Bytes content = ContentOf(token.get());
    // Dereferencing `stamper` is allowed here because TakeProvedTime tests it before it calls the
    // proof.
    const auto proves = [&](PCCERT_CONTEXT certificate) {
        // The token's signer signed the digest of the token's content, which vouches for the file's signature.
        return IsSignedOver(token.get(), 0, **stamper, certificate, content) && StampsSignature(content, signer);
    };
    return TakeProvedTime(stamper, certificates.get(), proves, time);
}

} // namespace

bool VerifyCountersignature(const CMSG_SIGNER_INFO& signer, const CRYPT_ATTR_BLOB& countersignature,
                            PCCERT_CONTEXT countersigner)
{
    // The system call takes the signer in encoded form, so the decoded structure is encoded again
    // first. An empty result means that the encoding failed, and counts as not verified.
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
    // Cleared first, so that a value from an earlier call cannot pass for this signature's time on
    // an early return.
    time.reset();
    const CRYPT_ATTRIBUTE* stamp = FindAttribute(signer.UnauthAttrs, {kCountersignature, kTimeStampToken});
    if (!stamp)
        return true;
    // A stamp attribute without a value is malformed, unlike a missing attribute, which is simply
    // an unstamped signature.
    if (stamp->cValue == 0)
        return false;

    const CRYPT_ATTR_BLOB& encoded = stamp->rgValue[0];
    // The right-hand side is a string_view, so this compares the text of the OIDs and not their
    // addresses.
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
    // A time in another encoding, such as GeneralizedTime, is treated as not stated. Only a value
    // of UTCTime's size and header can go on to fail as malformed.
    if (encoded.size() != kUtcTimeSize || !encoded.starts_with(kUtcTimeHeader))
        return true;

    time = TimeFromDigits(encoded.substr(kUtcTimeHeader.size(), kUtcTimeDigits));
    return time.has_value();
}

} // namespace Faltrix
