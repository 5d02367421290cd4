// The stored forms of a scrambled value, which keep settings from casual reading and editing. The functions keep no
// state and return Win32 error codes.
#pragma once

#include "foundation/crypto/Hash.h"

#include <windows.h>

#include <cstddef>
#include <span>

namespace Faltrix {

inline constexpr uint32_t kScrambledValueMagic = 0x47525651; // "QVRG"
inline constexpr uint32_t kScrambledValueVersion = 1;

// Followed by the scrambled payload, in one REG_BINARY value.
struct ScrambledValueHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t length;
    uint32_t type;    // the registry type of the payload
    Md5Digest digest; // of header and payload, with this field zero
};
static_assert(sizeof(ScrambledValueHeader) == 32 && offsetof(ScrambledValueHeader, digest) == 16);

// Stored apart from the scrambled payload.
struct ScrambledIniHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t length;
    uint32_t type; // REG_SZ or REG_DWORD
    uint32_t scrambled;
    Md5Digest digest; // of the scrambled payload alone
};
static_assert(sizeof(ScrambledIniHeader) == 36 && offsetof(ScrambledIniHeader, digest) == 20);

// `blob` needs room for the header and the payload.
DWORD WrapRegistryValue(std::span<const uint8_t> payload, DWORD type, std::span<uint8_t> blob);

// Checks the blob and reports what is asked for. `size` is the room in `data` on entry and the payload's length on
// return.
DWORD UnwrapRegistryValue(std::span<const uint8_t> blob, DWORD* type, uint8_t* data, DWORD* size);

DWORD WrapIniValue(std::span<const uint8_t> payload, DWORD type, ScrambledIniHeader& header,
                   std::span<uint8_t> scrambled);

// With an empty `data` the value is only checked.
DWORD UnwrapIniValue(const ScrambledIniHeader& header, std::span<const uint8_t> scrambled, std::span<uint8_t> data);

} // namespace Faltrix
