#include "foundation/trust/EmbeddedSignature.h"

namespace Faltrix {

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

EmbeddedSignature::EmbeddedSignature(const std::wstring& path) noexcept
{
    HCERTSTORE store = nullptr;
    HCRYPTMSG message = nullptr;
    if (!path.empty() &&
        CryptQueryObject(CERT_QUERY_OBJECT_FILE, path.c_str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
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

bool EmbeddedSignature::IsSignedBy(DWORD index, PCCERT_CONTEXT certificate) const noexcept
{
    CMSG_CTRL_VERIFY_SIGNATURE_EX_PARA request{};
    request.cbSize = sizeof(request);
    request.dwSignerIndex = index;
    request.dwSignerType = CMSG_VERIFY_SIGNER_CERT;
    request.pvSigner = const_cast<CERT_CONTEXT*>(certificate);
    return CryptMsgControl(message_.get(), 0, CMSG_CTRL_VERIFY_SIGNATURE_EX, &request);
}

} // namespace Faltrix
