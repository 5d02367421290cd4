// The MessageBusShim that loads the host's bus library, Tarnel.dll, and owns one connection to it. Any thread may call
// it, but a callback of that connection must not destroy it.
#pragma once

#include "framework/bus/MessageBusShim.h"
#include "framework/contract/MessageBusFunctions.h"

namespace Quenra {

class SharedLibrary;

class MessageBusLib : public MessageBusShim {
public:
    // An empty pointer stands for the default object. Throws ModuleException when the library cannot be loaded or
    // opened.
    explicit MessageBusLib(std::shared_ptr<SharedLibrary> library = nullptr,
                           std::shared_ptr<MessageBusShim> inner = nullptr);

    MODULE_STATUS publish(const std::shared_ptr<Message>& message, bool extended) override;
    MODULE_STATUS request(const std::shared_ptr<Message>& message, uint64_t replyIndex, ReplyCallback* context,
                          const std::chrono::milliseconds& timeout, bool extended) override;
    void releaseReplyHandler() override;
    uint32_t subscribe(const std::wstring& messageName, MessageCallback* context) override;
    uint32_t subscribeFilter(const std::wstring& nameRegex, MessageCallback* context) override;
    void unsubscribe(uint32_t subscriptionId) override;

private:
    struct Closer {
        const MessageBusFunctions* functions;
        void operator()(MessageBusHandle handle) const noexcept;
    };

    // Each needs the ones above it for as long as it lives.
    std::shared_ptr<SharedLibrary> library_;
    std::unique_ptr<void, Closer> connection_;
    std::shared_ptr<MessageBusShim> inner_;
};

} // namespace Quenra
