// The MessageBusShim over a connection and a function table that somebody else owns. It has no state that changes, so
// any thread may call it.
#pragma once

#include "framework/bus/MessageBusShim.h"
#include "framework/contract/MessageBusFunctions.h"

namespace Quenra {

class MessageBusShimImpl : public MessageBusShim {
public:
    // Throws ModuleException when either is null.
    MessageBusShimImpl(MessageBusHandle handle, const MessageBusFunctions* functions);
    MessageBusShimImpl(const MessageBusShimImpl&) = delete;
    MessageBusShimImpl& operator=(const MessageBusShimImpl&) = delete;
    ~MessageBusShimImpl() override;

    MODULE_STATUS publish(const std::shared_ptr<Message>& message, bool extended) override;
    MODULE_STATUS request(const std::shared_ptr<Message>& message, uint64_t replyIndex, ReplyCallback* context,
                          const std::chrono::milliseconds& timeout, bool extended) override;
    void releaseReplyHandler() override;
    uint32_t subscribe(const std::wstring& messageName, MessageCallback* context) override;
    uint32_t subscribeFilter(const std::wstring& nameRegex, MessageCallback* context) override;
    void unsubscribe(uint32_t subscriptionId) override;

private:
    MessageBusHandle handle_;
    const MessageBusFunctions* functions_;
};

// What the bus library calls, on its own threads. The context is a MessageCallback, or a ReplyCallback.
MODULE_STATUS onMessage(void* context, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                        const wchar_t* payload) noexcept;
MODULE_STATUS onReply(void* context, uint64_t replyIndex, const MessageHeader* header, const wchar_t* name,
                      const wchar_t* sender, const wchar_t* payload, MODULE_STATUS status) noexcept;

} // namespace Quenra
