// Zeroes memory that held a secret before it is given back, so that no freed block keeps the plaintext. Any thread may
// wipe what it owns.
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>

namespace Faltrix {

// Zeroes all the room of the text, its terminator's included, and leaves it empty. The room stays the text's, so a
// later assignment that fits reuses it.
template <typename Char>
void Wipe(std::basic_string<Char>& text) noexcept
{
    SecureZeroMemory(text.data(), (text.capacity() + 1) * sizeof(Char));
    text.clear();
}

// Appends to a text that holds a secret. Where the room is too small, the text moves to a larger room and the old one
// is wiped before it is freed.
template <typename Char>
void AppendSecret(std::basic_string<Char>& text, std::basic_string_view<Char> more)
{
    if (more.size() > text.capacity() - text.size()) {
        std::basic_string<Char> larger;
        larger.reserve(std::max(2 * text.capacity(), text.size() + more.size()));
        larger += text;
        Wipe(text);
        text.swap(larger);
    }
    text += more;
}

// The plaintext that CryptUnprotectData hands out in memory from LocalAlloc, wiped and given back with `Free`
// (LocalFree, as the function asks) when the object lets it go. One thread uses an object at a time.
template <auto Free>
class BasicUnprotectedData {
public:
    BasicUnprotectedData() = default;
    BasicUnprotectedData(const BasicUnprotectedData&) = delete;
    BasicUnprotectedData& operator=(const BasicUnprotectedData&) = delete;
    ~BasicUnprotectedData() { reset(); }

    // For the out parameter; what was held is wiped and freed first.
    DATA_BLOB* put() noexcept
    {
        reset();
        return &blob_;
    }

    std::span<const BYTE> bytes() const noexcept { return {blob_.pbData, blob_.cbData}; }

    void reset() noexcept
    {
        if (blob_.pbData) {
            // The block can be longer than the data, and the rest of it may hold more of what was decrypted.
            SecureZeroMemory(blob_.pbData, std::max<SIZE_T>(LocalSize(blob_.pbData), blob_.cbData));
            Free(blob_.pbData);
        }
        blob_ = {};
    }

private:
    DATA_BLOB blob_{};
};

using UnprotectedData = BasicUnprotectedData<LocalFree>;

} // namespace Faltrix
