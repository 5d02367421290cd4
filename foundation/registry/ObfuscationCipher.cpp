#include "foundation/registry/ObfuscationCipher.h"

#include <BuildSettings.h>

#include <algorithm>

namespace Faltrix {

ObfuscationCipher::ObfuscationCipher(std::string_view key, int rounds)
    : keystream_(key.empty() ? BuildSettings::kScrambleDefaultKey : key),
      feedback_(keystream_.Next()),
      roundKeys_(std::max(rounds, 1))
{}

bool ObfuscationCipher::Encode(std::span<const uint8_t> input, std::span<uint8_t> output)
{
    if (input.empty() || output.size() < input.size() || roundKeys_.empty())
        return false;

    std::ranges::transform(input, output.begin(), [this](uint8_t plain) {
        DrawRoundKeys();
        feedback_ ^= plain;
        uint8_t byte = feedback_;
        for (const RoundKey& key : roundKeys_)
            byte = (byte ^ key.mask) + key.offset;
        return byte;
    });
    return true;
}

bool ObfuscationCipher::Decode(std::span<const uint8_t> input, std::span<uint8_t> output)
{
    if (input.empty() || output.size() < input.size() || roundKeys_.empty())
        return false;

    std::ranges::transform(input, output.begin(), [this](uint8_t byte) -> uint8_t {
        DrawRoundKeys();
        for (auto key = roundKeys_.rbegin(); key != roundKeys_.rend(); ++key)
            byte = (byte - key->offset) ^ key->mask;
        return byte ^ std::exchange(feedback_, byte);
    });
    return true;
}

void ObfuscationCipher::Release()
{
    keystream_ = {};
    roundKeys_ = std::vector<RoundKey>();
}

void ObfuscationCipher::DrawRoundKeys()
{
    for (RoundKey& key : roundKeys_) {
        key.mask = keystream_.Next();
        key.offset = keystream_.Next();
    }
}

} // namespace Faltrix
