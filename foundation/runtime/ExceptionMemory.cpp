// Where exception objects live. The C++ run-time library would take a reserve of 73 KB from the heap at load and never
// give it back, and the lock on that reserve needs memory itself, so a throw on an exhausted heap ended the process.
#include <cxxabi.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// The library keeps its own record in front of the object that is thrown. GCC 12 needs 160 bytes for it.
constexpr size_t kRecordBytes = 256;

struct ReserveBlock {
    alignas(std::max_align_t) std::array<std::byte, kRecordBytes + 128> bytes;
    std::atomic_flag taken;
};

constinit std::array<ReserveBlock, 64> g_reserve{};

void* Take(size_t size) noexcept
{
    if (void* const block = std::malloc(size))
        return block;
    for (ReserveBlock& block : g_reserve) {
        if (size <= block.bytes.size() && !block.taken.test_and_set())
            return block.bytes.data();
    }
    std::terminate();
}

std::byte* TakeWithEmptyRecord(size_t objectBytes) noexcept
{
    return static_cast<std::byte*>(std::memset(Take(kRecordBytes + objectBytes), 0, kRecordBytes));
}

void GiveBack(void* bytes) noexcept
{
    for (ReserveBlock& block : g_reserve) {
        if (bytes == block.bytes.data())
            return block.taken.clear();
    }
    std::free(bytes);
}

} // namespace

void* abi::__cxa_allocate_exception(size_t size) noexcept
{
    return TakeWithEmptyRecord(size) + kRecordBytes;
}

void abi::__cxa_free_exception(void* object) noexcept
{
    GiveBack(static_cast<std::byte*>(object) - kRecordBytes);
}

abi::__cxa_dependent_exception* abi::__cxa_allocate_dependent_exception() noexcept
{
    return reinterpret_cast<__cxa_dependent_exception*>(TakeWithEmptyRecord(0));
}

void abi::__cxa_free_dependent_exception(__cxa_dependent_exception* record) noexcept
{
    GiveBack(record);
}
