// The MessageBus over the host's bus library. It keeps one owner's subscriptions and unanswered requests, and delivers
// direct messages. Any thread may call it, but it must not be destroyed from one of its own callbacks.
#pragma once

#include "foundation/win/Locks.h"
#include "framework/bus/CallbackTracker.h"
#include "framework/bus/MessageBus.h"
#include "framework/bus/MessageBusShim.h"

#include <unordered_map>
#include <vector>

namespace Quenra {

class ProcessAPI;
class ReplyState;
class Subscription;

class MessageBusClient : public MessageBus {
public:
    // Loads the bus library and opens a connection of its own, or throws ModuleException.
    MessageBusClient();
    // Throws ModuleException for an empty shim.
    explicit MessageBusClient(std::shared_ptr<MessageBusShim> shim, std::shared_ptr<ProcessAPI> process = nullptr);
    // Requests that are still unanswered end with REPLY_STATUS_DATA_ERROR; their handlers are not called.
    ~MessageBusClient() override;

    MODULE_STATUS publish(const std::shared_ptr<Message>& message) override;
    MODULE_STATUS publishEx(const std::shared_ptr<Message>& message) override;
    MODULE_STATUS request(const std::shared_ptr<Message>& message, ReplyHandler handler,
                          const std::chrono::milliseconds& timeout) override;
    MODULE_STATUS request(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                          const std::chrono::milliseconds& timeout) override;
    MODULE_STATUS requestEx(const std::shared_ptr<Message>& message, ReplyHandler handler,
                            const std::chrono::milliseconds& timeout) override;
    MODULE_STATUS requestEx(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                            const std::chrono::milliseconds& timeout) override;
    MODULE_STATUS subscribe(const std::wstring& messageName, const std::wstring& alias,
                            MessageCallback callback) override;
    MODULE_STATUS subscribe(const std::wstring& messageName, MessageCallback callback) override;
    MODULE_STATUS subscribeInSession(const std::wstring& messageName, const std::wstring& alias,
                                     MessageCallback callback) override;
    MODULE_STATUS subscribeInSession(const std::wstring& messageName, MessageCallback callback) override;
    MODULE_STATUS subscribeFilter(const std::wstring& nameRegex, const std::wstring& alias,
                                  MessageCallback callback) override;
    MODULE_STATUS subscribeFilter(const std::wstring& nameRegex, MessageCallback callback) override;
    MODULE_STATUS subscribeFilterInSession(const std::wstring& nameRegex, const std::wstring& alias,
                                           MessageCallback callback) override;
    MODULE_STATUS subscribeFilterInSession(const std::wstring& nameRegex, MessageCallback callback) override;
    MODULE_STATUS unsubscribe(const std::wstring& alias) override;

    // Runs the matching subscriptions on this thread. An exception from one of them skips the rest and is passed on.
    MODULE_STATUS dispatchDirectMessage(std::shared_ptr<Message> message);

    MODULE_STATUS replyCallback(uint64_t replyIndex, const std::shared_ptr<Message>& reply, MODULE_STATUS status);

    // Ends all subscriptions and waits for the callbacks that are running, which may use the client meanwhile. Once it
    // returns, no MessageCallback or ReplyHandler runs any more. New subscriptions give MODULE_STATUS_INVALID_STATE;
    // publishing, and requests that are answered through a Reply, go on working.
    void endCallbacks() noexcept;

private:
    using Subscriptions = std::vector<std::shared_ptr<Subscription>>;

    struct AliasSubscriptions {
        Subscriptions byName;
        Subscriptions byPattern;
    };

    struct PendingReply {
        std::shared_ptr<ReplyState> state;
        std::function<void()> completion;
    };

    MODULE_STATUS internalPublish(const std::shared_ptr<Message>& message, bool extended);
    MODULE_STATUS internalRequest(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                  std::chrono::milliseconds timeout, bool extended);
    MODULE_STATUS internalRequest(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                  std::chrono::milliseconds timeout, bool extended);
    MODULE_STATUS sendRequest(const std::shared_ptr<Message>& message, PendingReply pending,
                              std::chrono::milliseconds timeout, bool extended);
    MODULE_STATUS addSubscription(const std::wstring& alias, const std::shared_ptr<Subscription>& subscription);
    void removeFromBus(const AliasSubscriptions& subscriptions);
    MessageCallback inSession(MessageCallback callback) const;

    std::shared_ptr<MessageBusShim> shim_;
    std::shared_ptr<ProcessAPI> process_;
    CallbackTracker callbacks_;

    Faltrix::SlimLock subscriptionLock_;
    std::unordered_map<std::wstring, AliasSubscriptions> subscriptions_;
    bool subscriptionsEnded_ = false;

    ReplyCallback replyCallback_;
    Faltrix::SlimLock replyLock_;
    uint64_t nextReplyIndex_ = 0;
    std::unordered_map<uint64_t, PendingReply> pendingReplies_;

    DWORD sessionId_ = 0;
};

} // namespace Quenra
