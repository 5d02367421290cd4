// The digest of the signed content that a signer signs among its authenticated attributes. Any thread may check one.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <initializer_list>
#include <span>
#include <string_view>

namespace Faltrix {

// The first attribute of one of these kinds; null when there is none.
const CRYPT_ATTRIBUTE* FindAttribute(const CRYPT_ATTRIBUTES& attributes, std::initializer_list<std::string_view> kinds);

// Whether `expected` is the digest of the data by the algorithm of that object identifier. An algorithm that we do not
// know gives no digest.
bool IsDigestOf(std::string_view algorithmOid, std::span<const BYTE> data, std::span<const BYTE> expected);

// Whether the signer at `index` of the message signed its authenticated attributes with the certificate's key, and
// their message digest is that of `content` by the signer's own hash algorithm. CryptMsgControl makes the second check
// on some systems but not on all, so it is made here as well.
bool IsSignedOver(HCRYPTMSG message, DWORD index, const CMSG_SIGNER_INFO& signer, PCCERT_CONTEXT certificate,
                  std::span<const BYTE> content);

} // namespace Faltrix
