// The bus library as MessageBusClient uses it. The client owns it; any thread may call it.
#pragma once

#include "framework/bus/MessageBus.h"

namespace Quenra {

// The reply is empty unless the status is MODULE_STATUS_SUCCESS.
using ReplyCallback =
    std::function<MODULE_STATUS(uint64_t replyIndex, const std::shared_ptr<Message>& reply, MODULE_STATUS status)>;

class MessageBusShim {
public:
    virtual ~MessageBusShim() = default;

    virtual MODULE_STATUS publish(const std::shared_ptr<Message>& message, bool extended) = 0;

    // `context` must stay valid until releaseReplyHandler.
    virtual MODULE_STATUS request(const std::shared_ptr<Message>& message, uint64_t replyIndex, ReplyCallback* context,
                                  const std::chrono::milliseconds& timeout, bool extended) = 0;
    virtual void releaseReplyHandler() = 0;

    // These give the subscription's id, or 0 when the bus refuses. `context` must stay valid until unsubscribe.
    virtual uint32_t subscribe(const std::wstring& messageName, MessageCallback* context) = 0;
    virtual uint32_t subscribeFilter(const std::wstring& nameRegex, MessageCallback* context) = 0;
    virtual void unsubscribe(uint32_t subscriptionId) = 0;
};

} // namespace Quenra
