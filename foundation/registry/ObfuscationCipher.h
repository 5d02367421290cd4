// The cipher of scrambled values: RC4 with a chained feedback byte and optional further rounds. Each value gets a new
// object, used by one thread.
#pragma once

#include "foundation/registry/Rc4.h"

#include <span>
#include <vector>

namespace Faltrix {

class ObfuscationCipher {
public:
    // An empty key selects the build's default key. Fewer than one round is one round.
    explicit ObfuscationCipher(std::string_view key, int rounds = 1);

    // False when the input is empty or the output is shorter.
    bool Encode(std::span<const uint8_t> input, std::span<uint8_t> output);
    bool Decode(std::span<const uint8_t> input, std::span<uint8_t> output);

    // Forgets the key; both operations fail from then on.
    void Release();

private:
    struct RoundKey {
        uint8_t mask;
        uint8_t offset;
    };

    void DrawRoundKeys();

    Rc4 keystream_;
    uint8_t feedback_;
    std::vector<RoundKey> roundKeys_;
};

} // namespace Faltrix
