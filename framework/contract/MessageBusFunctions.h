// The contract of the host's bus library, Tarnel.dll, whose CreateObject returns the table below.
//
// Any thread may call an entry; the callbacks come on the library's own threads. Strings are NUL-terminated UTF-16.
// They and the header belong to the caller, and are valid only during the call.
#pragma once

#include "framework/contract/MessageHeader.h"
#include "framework/contract/StatusCodes.h"

#ifdef __cplusplus
extern "C" {
#endif

// One connection to the bus.
typedef void* MessageBusHandle;

typedef MODULE_STATUS (*OnMessageFunction)(void* context, const MessageHeader* header, const wchar_t* name,
                                           const wchar_t* sender, const wchar_t* payload);

// The header and the strings mean something only when `status` is MODULE_STATUS_SUCCESS. A request that got no answer
// in time ends with MODULE_STATUS_TIMEOUT.
typedef MODULE_STATUS (*OnReplyFunction)(void* context, uint64_t replyIndex, const MessageHeader* header,
                                         const wchar_t* name, const wchar_t* sender, const wchar_t* payload,
                                         MODULE_STATUS status);

typedef MODULE_STATUS (*PublishFunction)(MessageBusHandle bus, const MessageHeader* header, const wchar_t* name,
                                         const wchar_t* sender, const wchar_t* payload);

// `onReply` may be called before this returns.
typedef MODULE_STATUS (*RequestFunction)(MessageBusHandle bus, uint64_t replyIndex, void* context,
                                         OnReplyFunction onReply, const MessageHeader* header, const wchar_t* name,
                                         const wchar_t* sender, const wchar_t* payload, int64_t timeoutMilliseconds);

// Returns the subscription's id, or 0 when it is refused.
typedef uint32_t (*SubscribeFunction)(MessageBusHandle bus, void* context, OnMessageFunction onMessage,
                                      const wchar_t* nameOrPattern);

typedef struct MessageBusFunctions {
    MODULE_STATUS (*open)(MessageBusHandle* bus);
    MODULE_STATUS (*close)(MessageBusHandle bus);
    PublishFunction publish;
    RequestFunction request;
    SubscribeFunction subscribe;
    SubscribeFunction subscribeFilter;
    void (*unsubscribe)(MessageBusHandle bus, uint32_t subscriptionId);
    // Gives up the connection's unanswered requests that were made with `onReply`.
    void (*releaseReplyHandler)(MessageBusHandle bus, OnReplyFunction onReply);
    PublishFunction publishEx;
    RequestFunction requestEx;
} MessageBusFunctions;

#ifdef __cplusplus
}
#endif

static_assert(sizeof(wchar_t) == 2, "Strings are UTF-16");
static_assert(sizeof(MessageBusFunctions) == 80 && offsetof(MessageBusFunctions, close) == 8 &&
                  offsetof(MessageBusFunctions, publish) == 16 && offsetof(MessageBusFunctions, request) == 24 &&
                  offsetof(MessageBusFunctions, subscribe) == 32 &&
                  offsetof(MessageBusFunctions, subscribeFilter) == 40 &&
                  offsetof(MessageBusFunctions, unsubscribe) == 48 &&
                  offsetof(MessageBusFunctions, releaseReplyHandler) == 56 &&
                  offsetof(MessageBusFunctions, publishEx) == 64 && offsetof(MessageBusFunctions, requestEx) == 72,
              "The table's layout is fixed");
