// The bytes that a function of the certificate and message API hands out the usual way: called once with no buffer for
// the size, then again to fill a buffer of that size. Any thread may read them.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <span>
#include <vector>

namespace Faltrix {

// `read(buffer, &size)` is the function's call. Empty when either call fails or there is nothing to read. The buffer
// is handed on, never copied, so a decoded structure's pointers into it stay good.
template <typename Reader>
std::vector<BYTE> ReadCryptBytes(Reader read)
{
    DWORD size = 0;
    if (!read(nullptr, &size) || size == 0)
        return {};
    std::vector<BYTE> bytes(size);
    if (!read(bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

inline std::span<const BYTE> BytesOf(const CRYPT_DATA_BLOB& blob) noexcept
{
    return {blob.pbData, blob.cbData};
}

// The structure that CryptDecodeObject makes of the encoding, in a buffer that holds it and what its pointers lead
// to. Empty when the data does not decode. Moved, never copied: a copy's pointers would still lead into this buffer.
inline std::vector<BYTE> DecodeCryptObject(const char* structType, std::span<const BYTE> encoded)
{
    return ReadCryptBytes([&](BYTE* buffer, DWORD* size) {
        return CryptDecodeObject(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, structType, encoded.data(),
                                 static_cast<DWORD>(encoded.size()), 0, buffer, size);
    });
}

// Null when the buffer is too small to hold one.
template <typename Structure>
const Structure* DecodedAs(const std::vector<BYTE>& decoded) noexcept
{
    return decoded.size() >= sizeof(Structure) ? reinterpret_cast<const Structure*>(decoded.data()) : nullptr;
}

} // namespace Faltrix
