#include "framework/message/HeaderHelpers.h"

#include <cstring>
#include <limits>

namespace Quenra {
namespace {

constexpr size_t kOlderHeaderSize = offsetof(MessageHeader, extension);

constexpr uint32_t maskOf(uint8_t bit)
{
    return bit < std::numeric_limits<uint32_t>::digits ? 1u << bit : 0;
}

} // namespace

bool isHeaderFlagSet(const MessageHeader* header, uint8_t bit) noexcept
{
    return (header->flags & maskOf(bit)) != 0;
}

void setHeaderFlag(MessageHeader* header, uint8_t bit) noexcept
{
    header->flags |= maskOf(bit);
}

void clearHeaderFlag(MessageHeader* header, uint8_t bit) noexcept
{
    header->flags &= ~maskOf(bit);
}

void clearReplyId(MessageHeader* header) noexcept
{
    header->replyId = 0;
}

MessageHeaderExtension* getHeaderExtension(MessageHeader* header, uint16_t kind) noexcept
{
    return kind == MESSAGE_HEADER_KIND_EXTENDED && header->kind == kind ? &header->extension : nullptr;
}

void copyMessageHeader(MessageHeader* destination, const MessageHeader* source) noexcept
{
    if (!source || source->kind == MESSAGE_HEADER_KIND_EXTENDED) {
        *destination = source ? *source : kHeaderTemplate;
        return;
    }

    std::memmove(destination, source, kOlderHeaderSize);
    destination->totalSize += sizeof(MessageHeaderExtension);
    destination->kind = MESSAGE_HEADER_KIND_EXTENDED;
    destination->extension = kHeaderTemplate.extension;
}

} // namespace Quenra
