// One set of signer allow-lists, as plain data, and its two sources: the build settings and the text of trusted.js.
#pragma once

#include "foundation/trust/EmbeddedSignature.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Faltrix {

inline constexpr int32_t kBuiltInListVersion = 5;

// An empty list restricts nothing, so a set that failed to load must be absent and never merely empty.
struct SignerLists {
    int32_t version = 0;
    std::vector<std::wstring> organisations;
    // An entry that could not be read stays in the list, where it matches no root.
    std::vector<std::optional<Thumbprint>> rootThumbprints;
    // Hexadecimal, most significant byte first. Leading zeros do not count.
    std::vector<std::wstring> refusedSerials;
};

SignerLists BuiltInSignerLists();

// Reads the sections [VER], [ORG], [SHA] and [SER] of a list file, whose every byte is one character. Nothing when the
// file is invalid.
std::optional<SignerLists> ParseSignerLists(std::string_view content);

// Reads 40 hexadecimal digits.
std::optional<Thumbprint> ParseThumbprint(std::wstring_view text) noexcept;

} // namespace Faltrix
