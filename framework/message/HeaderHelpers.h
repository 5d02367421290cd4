// Reading and changing a MessageHeader. Bit numbers are the MESSAGE_FLAG_ constants.
#pragma once

#include "framework/contract/MessageHeader.h"

namespace Quenra {

inline constexpr MessageHeader kHeaderTemplate = {
    .version = MESSAGE_HEADER_VERSION,
    .totalSize = 0,
    .flags = 0,
    .kind = MESSAGE_HEADER_KIND_EXTENDED,
    .reserved = {},
    .replyId = 0,
    .extension = {.type = MESSAGE_HEADER_EXTENSION_SESSION, .size = sizeof(MessageHeaderExtension), .sessionId = 0},
};

bool isHeaderFlagSet(const MessageHeader* header, uint8_t bit) noexcept;
void setHeaderFlag(MessageHeader* header, uint8_t bit) noexcept;
void clearHeaderFlag(MessageHeader* header, uint8_t bit) noexcept;
void clearReplyId(MessageHeader* header) noexcept;

// Null unless both `kind` and the header's own kind are MESSAGE_HEADER_KIND_EXTENDED.
MessageHeaderExtension* getHeaderExtension(MessageHeader* header, uint16_t kind) noexcept;

// A source of the older form is widened, and is not read past its end. A null source gives kHeaderTemplate.
void copyMessageHeader(MessageHeader* destination, const MessageHeader* source) noexcept;

} // namespace Quenra
