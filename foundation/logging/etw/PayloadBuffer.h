// The bytes of one trace event while they are being put together, on the stack of the thread that logs the event.
#pragma once

#include <windows.h>

#include <new>
#include <span>
#include <vector>

namespace ETWLogging {

class PayloadBuffer {
public:
    // False for a negative count, for bytes from nowhere and when the buffer cannot grow: a logging call that runs out
    // of memory drops its event and throws nothing.
    bool Append(const void* source, int count) noexcept
    {
        if (count == 0)
            return true;
        if (count < 0 || !source)
            return false;

        if (bytes_.size() + count > bytes_.capacity()) {
            try {
                bytes_.reserve(bytes_.size() + count + kSpareBytes);
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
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
