// The binary header that travels with the three strings of every message, between the host, the bus and the modules.
#pragma once

#include <assert.h>
#include <stddef.h>
#include <stdint.h>

#define MESSAGE_HEADER_VERSION 1
// Any other kind marks the older form, which ends where the extension begins.
#define MESSAGE_HEADER_KIND_EXTENDED 2
#define MESSAGE_HEADER_EXTENSION_SESSION 0x000B

// Bit numbers in MessageHeader::flags.
#define MESSAGE_FLAG_REPLY 0     // replyId names the request that the message answers
#define MESSAGE_FLAG_NO_COPY 3   // the reply is not to be published as an ordinary message as well
#define MESSAGE_FLAG_COPY_MADE 4 // it is being, or has been, published as one

#pragma pack(push, 1)

typedef struct MessageHeaderExtension {
    uint16_t type;
    uint16_t size;
    uint32_t sessionId; // the sender's Windows session; 0 for none
} MessageHeaderExtension;

typedef struct MessageHeader {
    uint16_t version;
    uint32_t totalSize; // in bytes: this header, and the three strings with their NULs
    uint32_t flags;
    uint16_t kind;
    uint8_t reserved[80];
    uint64_t replyId;
    MessageHeaderExtension extension;
} MessageHeader;

#pragma pack(pop)

static_assert(sizeof(MessageHeaderExtension) == 8 && offsetof(MessageHeaderExtension, size) == 2 &&
                  offsetof(MessageHeaderExtension, sessionId) == 4,
              "The extension's layout is fixed");
static_assert(sizeof(MessageHeader) == 108 && offsetof(MessageHeader, totalSize) == 2 &&
                  offsetof(MessageHeader, flags) == 6 && offsetof(MessageHeader, kind) == 10 &&
                  offsetof(MessageHeader, reserved) == 12 && offsetof(MessageHeader, replyId) == 92 &&
                  offsetof(MessageHeader, extension) == 100,
              "The header's layout is fixed");
