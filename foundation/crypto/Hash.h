// Digests through CNG. Any thread may ask for them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Faltrix {

using Md5Digest = std::array<uint8_t, 16>;
using Sha256Digest = std::array<uint8_t, 32>;

// Nothing when CNG fails.
std::optional<Md5Digest> Md5(std::span<const uint8_t> data);
std::optional<Sha256Digest> Sha256(std::span<const uint8_t> data);

// For a digest that is a field of stored data. Each gives 0, or -1 when the data is empty, the field is not 16 bytes
// long, CNG fails or, for the second, the digests differ.
int ComputeMd5Digest(std::span<const uint8_t> data, std::span<uint8_t> digest);
int VerifyMd5Digest(std::span<const uint8_t> data, std::span<const uint8_t> expected);

} // namespace Faltrix
