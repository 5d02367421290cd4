// The RC4 keystream. It serves to obscure stored settings, and protects no secret.
#pragma once

#include <array>
#include <cstdint>
#include <numeric>
#include <string_view>
#include <utility>

namespace Faltrix {

class Rc4 {
public:
    // Unkeyed: every byte of the stream is 0.
    Rc4() = default;

    // The key must not be empty.
    explicit Rc4(std::string_view key)
    {
        std::iota(state_.begin(), state_.end(), uint8_t{0});
        uint8_t j = 0;
        for (size_t k = 0; k < state_.size(); ++k) {
            j += state_[k] + static_cast<uint8_t>(key[k % key.size()]);
            std::swap(state_[k], state_[j]);
        }
    }

    uint8_t Next()
    {
        j_ += state_[++i_];
        std::swap(state_[i_], state_[j_]);
        return state_[static_cast<uint8_t>(state_[i_] + state_[j_])];
    }

private:
    std::array<uint8_t, 256> state_{};
    uint8_t i_ = 0;
    uint8_t j_ = 0;
};

} // namespace Faltrix
