#include "foundation/registry/ValueScrambler.h"

#include "foundation/registry/ObfuscationCipher.h"

#include <BuildSettings.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Faltrix {
namespace {

using BuildSettings::kScrambleIniKey;
using BuildSettings::kScrambleRegistryKey;

constexpr size_t kHeaderSize = sizeof(ScrambledValueHeader);

std::span<uint8_t> DigestField(std::span<uint8_t> blob)
{
    return blob.subspan(offsetof(ScrambledValueHeader, digest), sizeof(Md5Digest));
}

bool HasDigest(std::span<const uint8_t> blob, const Md5Digest& digest)
{
    std::vector<uint8_t> digested(blob.begin(), blob.end());
    std::ranges::fill(DigestField(digested), 0);
    return VerifyMd5Digest(digested, digest) == 0;
}

DWORD Unscramble(std::string_view key, std::span<const uint8_t> scrambled, std::span<uint8_t> data)
{
    if (data.size() < scrambled.size())
        return ERROR_MORE_DATA;
    return ObfuscationCipher(key).Decode(scrambled, data) ? ERROR_SUCCESS : ERROR_DECRYPTION_FAILED;
}

} // namespace

DWORD WrapRegistryValue(std::span<const uint8_t> payload, DWORD type, std::span<uint8_t> blob)
{
    if (blob.size() < kHeaderSize + payload.size())
        return ERROR_INSUFFICIENT_BUFFER;
    blob = blob.first(kHeaderSize + payload.size());
    if (!ObfuscationCipher(kScrambleRegistryKey).Encode(payload, blob.subspan(kHeaderSize)))
        return ERROR_ENCRYPTION_FAILED;

    const ScrambledValueHeader header{
        kScrambledValueMagic, kScrambledValueVersion, static_cast<uint32_t>(payload.size()), type, {}};
    std::memcpy(blob.data(), &header, kHeaderSize);
    return ComputeMd5Digest(blob, DigestField(blob)) == 0 ? ERROR_SUCCESS : ERROR_ENCRYPTION_FAILED;
}

DWORD UnwrapRegistryValue(std::span<const uint8_t> blob, DWORD* type, uint8_t* data, DWORD* size)
{
    if (blob.size() < kHeaderSize)
        return ERROR_INVALID_DATA;
    ScrambledValueHeader header;
    std::memcpy(&header, blob.data(), kHeaderSize);
    const std::span<const uint8_t> scrambled = blob.subspan(kHeaderSize);
    // The version is not examined, so that a later writer's values stay readable.
    if (header.magic != kScrambledValueMagic || header.length != scrambled.size() || !HasDigest(blob, header.digest))
        return ERROR_INVALID_DATA;

    if (type)
        *type = header.type;
    if (!size)
        return ERROR_SUCCESS;
    const DWORD room = std::exchange(*size, header.length);
    return data ? Unscramble(kScrambleRegistryKey, scrambled, {data, room}) : ERROR_SUCCESS;
}

DWORD WrapIniValue(std::span<const uint8_t> payload, DWORD type, ScrambledIniHeader& header,
                   std::span<uint8_t> scrambled)
{
    if (scrambled.size() < payload.size())
        return ERROR_INVALID_PARAMETER;
    if (!ObfuscationCipher(kScrambleIniKey).Encode(payload, scrambled))
        return ERROR_ENCRYPTION_FAILED;

    header = {kScrambledValueMagic, kScrambledValueVersion, static_cast<uint32_t>(payload.size()), type, 1, {}};
    const int result = ComputeMd5Digest(scrambled.first(payload.size()), header.digest);
    return result == 0 ? ERROR_SUCCESS : ERROR_ENCRYPTION_FAILED;
}

DWORD UnwrapIniValue(const ScrambledIniHeader& header, std::span<const uint8_t> scrambled, std::span<uint8_t> data)
{
    if (header.magic != kScrambledValueMagic || header.length != scrambled.size() ||
        VerifyMd5Digest(scrambled, header.digest) != 0)
        return ERROR_INVALID_DATA;
    return data.empty() ? ERROR_SUCCESS : Unscramble(kScrambleIniKey, scrambled, data);
}

} // namespace Faltrix
