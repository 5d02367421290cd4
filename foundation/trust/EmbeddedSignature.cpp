#include "foundation/trust/EmbeddedSignature.h"

#include "foundation/trust/CryptBytes.h"
#include "foundation/trust/MessageDigest.h"

#include <mssip.h>

namespace Faltrix {
namespace {

// The signed message as the file's format keeps it (a DLL in its certificate table, a cabinet in its header), taken
// out by that format's own reader. Empty when there is none.
std::vector<BYTE> SignedMessageOf(const LibraryFile& file)
{
    GUID format{};
    SIP_DISPATCH_INFO reader{};
    reader.cbSize = sizeof(reader);
    if (!file.Handle() || !CryptSIPRetrieveSubjectGuid(file.Path().c_str(), file.Handle(), &format) ||
        !CryptSIPLoad(&format, 0, &reader))
        return {};

    SIP_SUBJECTINFO subject{};
    subject.cbSize = sizeof(subject);
    subject.pgSubjectType = &format;
    subject.hFile = file.Handle();
    subject.pwsFileName = file.Path().c_str();
    DWORD encoding = 0;
    return ReadCryptBytes(
        [&](BYTE* buffer, DWORD* size) { return reader.pfGet(&subject, &encoding, 0, size, buffer); });
}

// What a signer's message digest covers: the value of the signed content, without the tag and length that begin its
// encoding. Empty when the content is not one whole encoding.
std::vector<BYTE> ContentValueOf(HCRYPTMSG message)
{
    std::vector<BYTE> content = ReadCryptBytes(
        [&](BYTE* buffer, DWORD* size) { return CryptMsgGetParam(message, CMSG_CONTENT_PARAM, 0, buffer, size); });
    if (content.size() < 2)
        return {};

    size_t header = 2;
    size_t length = content[1];
    if (length & 0x80) {
        const size_t count = length & 0x7F;
        if (count == 0 || count > sizeof(DWORD) || content.size() < header + count)
            return {};
        length = 0;
        for (size_t index = 0; index < count; ++index)
            length = length << 8 | content[header + index];
        header += count;
    }
    if (content.size() - header != length)
        return {};
    content.erase(content.begin(), content.begin() + static_cast<ptrdiff_t>(header));
    return content;
}

} // namespace

std::optional<Thumbprint> ThumbprintOf(PCCERT_CONTEXT certificate) noexcept
{
    Thumbprint thumbprint;
    DWORD size = sizeof(thumbprint);
    if (!CertGetCertificateContextProperty(certificate, CERT_SHA1_HASH_PROP_ID, thumbprint.data(), &size) ||
        size != sizeof(thumbprint))
        return std::nullopt;
    return thumbprint;
}

UniqueCertificate CertificateIn(HCERTSTORE store, const CMSG_SIGNER_INFO& signer) noexcept
{
    if (!store)
        return {};
    CERT_INFO wanted{};
    wanted.Issuer = signer.Issuer;
    wanted.SerialNumber = signer.SerialNumber;
    return UniqueCertificate(CertGetSubjectCertificateFromStore(store, kSignatureEncoding, &wanted));
}

template <typename Reader>
std::optional<SignerInfo> SignerInfo::Read(Reader read)
{
    DWORD size = 0;
    if (!read(nullptr, &size) || size < sizeof(CMSG_SIGNER_INFO))
        return std::nullopt;

    SignerInfo signer;
    signer.buffer_.resize(size);
    if (!read(signer.buffer_.data(), &size))
        return std::nullopt;
    return signer;
}

std::optional<SignerInfo> SignerInfo::FromMessage(HCRYPTMSG message, DWORD index)
{
    return Read([&](void* buffer, DWORD* size) {
        return CryptMsgGetParam(message, CMSG_SIGNER_INFO_PARAM, index, buffer, size);
    });
}

std::optional<SignerInfo> SignerInfo::FromEncoded(const CRYPT_ATTR_BLOB& encoded)
{
    return Read([&](void* buffer, DWORD* size) {
        return CryptDecodeObject(kSignatureEncoding, PKCS7_SIGNER_INFO, encoded.pbData, encoded.cbData, 0, buffer,
                                 size);
    });
}

EmbeddedSignature::EmbeddedSignature(const LibraryFile& file)
{
    std::vector<BYTE> signedMessage = SignedMessageOf(file);
    CERT_BLOB blob{static_cast<DWORD>(signedMessage.size()), signedMessage.data()};
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!signedMessage.empty() &&
        CryptQueryObject(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                         CERT_QUERY_FORMAT_FLAG_BINARY, 0, nullptr, nullptr, nullptr, &store, &message, nullptr)) {
        store_.reset(store);
        message_.reset(message);
    }
}

DWORD EmbeddedSignature::SignerCount() const noexcept
{
    DWORD count = 0;
    DWORD size = sizeof(count);
    return message_ && CryptMsgGetParam(message_.get(), CMSG_SIGNER_COUNT_PARAM, 0, &count, &size) ? count : 0;
}

std::optional<SignerInfo> EmbeddedSignature::Signer(DWORD index) const
{
    return message_ ? SignerInfo::FromMessage(message_.get(), index) : std::nullopt;
}

UniqueCertificate EmbeddedSignature::CertificateOf(const CMSG_SIGNER_INFO& signer) const noexcept
{
    return CertificateIn(store_.get(), signer);
}

bool EmbeddedSignature::IsSignedBy(DWORD index, PCCERT_CONTEXT certificate) const
{
    const std::optional<SignerInfo> signer = Signer(index);
    return signer && IsSignedOver(message_.get(), index, **signer, certificate, ContentValueOf(message_.get()));
}

} // namespace Faltrix
