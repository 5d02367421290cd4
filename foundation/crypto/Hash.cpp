#include "foundation/crypto/Hash.h"

#include "foundation/win/UniqueResource.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

namespace Faltrix {
namespace {

void CloseAlgorithm(BCRYPT_ALG_HANDLE algorithm)
{
    BCryptCloseAlgorithmProvider(algorithm, 0);
}

template <typename Digest>
std::optional<Digest> Hash(const wchar_t* algorithmName, std::span<const uint8_t> data)
{
    UniqueResource<BCRYPT_ALG_HANDLE, CloseAlgorithm> algorithm;
    UniqueResource<BCRYPT_HASH_HANDLE, BCryptDestroyHash> hash;
    Digest digest;
    const bool succeeded =
        BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(algorithm.put(), algorithmName, nullptr, 0)) &&
        BCRYPT_SUCCESS(BCryptCreateHash(algorithm.get(), hash.put(), nullptr, 0, nullptr, 0, 0)) &&
        BCRYPT_SUCCESS(
            BCryptHashData(hash.get(), const_cast<UCHAR*>(data.data()), static_cast<ULONG>(data.size()), 0)) &&
        BCRYPT_SUCCESS(BCryptFinishHash(hash.get(), digest.data(), static_cast<ULONG>(digest.size()), 0));
    return succeeded ? std::optional(digest) : std::nullopt;
}

} // namespace

std::optional<Md5Digest> Md5(std::span<const uint8_t> data)
{
    return Hash<Md5Digest>(BCRYPT_MD5_ALGORITHM, data);
}

std::optional<Sha256Digest> Sha256(std::span<const uint8_t> data)
{
    return Hash<Sha256Digest>(BCRYPT_SHA256_ALGORITHM, data);
}

int ComputeMd5Digest(std::span<const uint8_t> data, std::span<uint8_t> digest)
{
    if (data.empty() || digest.size() != sizeof(Md5Digest))
        return -1;
    const std::optional<Md5Digest> computed = Md5(data);
    if (!computed)
        return -1;
    std::ranges::copy(*computed, digest.begin());
    return 0;
}

int VerifyMd5Digest(std::span<const uint8_t> data, std::span<const uint8_t> expected)
{
    Md5Digest actual;
    return ComputeMd5Digest(data, actual) == 0 && std::ranges::equal(actual, expected) ? 0 : -1;
}

} // namespace Faltrix
