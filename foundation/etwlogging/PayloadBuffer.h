// The bytes of one trace event while they are being put together, on the stack of the thread that logs the event.
#pragma once

#include <windows.h>

#include <span>
#include <vector>

namespace ETWLogging {

class PayloadBuffer {
public:
    // False for a negative count and for bytes from nowhere.
    bool Append(const void* source, int count)
    {
        if (count == 0)
            return true;
        if (count < 0 || !source)
            return false;

        if (bytes_.size() + count > bytes_.capacity())
            bytes_.reserve(bytes_.size() + count + kSpareBytes);
        const auto* first = static_cast<const BYTE*>(source);
        bytes_.insert(bytes_.end(), first, first + count);
        return true;
    }

    // Gives the memory back too.
    void Clear() noexcept { bytes_ = std::vector<BYTE>(); }

    std::span<const BYTE> Bytes() const noexcept { return bytes_; }

private:
    static constexpr size_t kSpareBytes = 50;
    std::vector<BYTE> bytes_;
};

} // namespace ETWLogging
