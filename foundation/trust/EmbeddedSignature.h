// The Authenticode signature inside a file: who claims to have signed it, and with which certificates. Whether the
// file still matches it is for VerifyFileHash to say. An object is for one thread.
#pragma once

#include "foundation/trust/LibraryFile.h"
#include "foundation/win/Certificates.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Faltrix {

inline constexpr DWORD kSignatureEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The SHA-1 hash of a certificate.
using Thumbprint = std::array<BYTE, 20>;

std::optional<Thumbprint> ThumbprintOf(PCCERT_CONTEXT certificate) noexcept;

// The certificate that the signer names, from the store; empty when the store does not hold it.
UniqueCertificate CertificateIn(HCERTSTORE store, const CMSG_SIGNER_INFO& signer) noexcept;

// A decoded CMSG_SIGNER_INFO together with the memory that its pointers lead into.
class SignerInfo {
public:
    static std::optional<SignerInfo> FromMessage(HCRYPTMSG message, DWORD index);
    static std::optional<SignerInfo> FromEncoded(const CRYPT_ATTR_BLOB& encoded);

    // A copy would point into the original.
    SignerInfo(SignerInfo&&) = default;
    SignerInfo& operator=(SignerInfo&&) = default;

    const CMSG_SIGNER_INFO& operator*() const noexcept { return *operator->(); }
    const CMSG_SIGNER_INFO* operator->() const noexcept
    {
        return reinterpret_cast<const CMSG_SIGNER_INFO*>(buffer_.data());
    }

private:
    SignerInfo() = default;

    template <typename Reader>
    static std::optional<SignerInfo> Read(Reader read);

    std::vector<BYTE> buffer_;
};

class EmbeddedSignature {
public:
    // Read through the file's handle. A file that could not be opened or has no signature has no signers.
    explicit EmbeddedSignature(const LibraryFile& file);

    DWORD SignerCount() const noexcept;
    std::optional<SignerInfo> Signer(DWORD index) const;

    // The certificate that the signer names; empty when the signature does not carry it.
    UniqueCertificate CertificateOf(const CMSG_SIGNER_INFO& signer) const noexcept;

    // Whether that signer's signature was made with the certificate's key, over the digest of this signature's own
    // content. Naming a certificate takes no key, and a signer taken from another signature signed other content.
    bool IsSignedBy(DWORD index, PCCERT_CONTEXT certificate) const;

    HCERTSTORE Certificates() const noexcept { return store_.get(); }

private:
    UniqueCertStore store_;
    UniqueCryptMessage message_;
};

} // namespace Faltrix
