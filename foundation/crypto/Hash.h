// Digests through CNG. Each gives nothing when CNG fails. Any thread may call them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace Faltrix {

using Md5Digest = std::array<uint8_t, 16>;
using Sha256Digest = std::array<uint8_t, 32>;

std::optional<Md5Digest> Md5(std::span<const uint8_t> data);
std::optional<Sha256Digest> Sha256(std::span<const uint8_t> data);

} // namespace Faltrix
