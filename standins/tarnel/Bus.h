// The stand-in bus: its connections, and the routing between them. Any thread may call it.
//
// Each connection has one thread for messages and one for replies and time-outs, so a callback may wait for the answer
// to a request. A request reaches the subscribers with a number of the bus's own in replyId; a message that has
// MESSAGE_FLAG_REPLY and that number goes to the requester and to nobody else.
#pragma once

#include "framework/bus/NamePattern.h"
#include "standins/tarnel/Courier.h"
#include "standins/tarnel/TarnelControl.h"

#include <list>

namespace Tarnel {

// An entry's arguments, as the caller passed them.
struct MessageView {
    const MessageHeader* header;
    const wchar_t* name;
    const wchar_t* sender;
    const wchar_t* payload;
};

struct Subscription {
    void* context;
    OnMessageFunction onMessage;
    std::wstring name;
    std::optional<Quenra::NamePattern> pattern;
};

class Bus {
public:
    MODULE_STATUS open(MessageBusHandle* handle, Standin::ConnectionUser user);
    MODULE_STATUS close(MessageBusHandle handle);
    MODULE_STATUS publish(MessageBusHandle handle, const MessageView& message);
    MODULE_STATUS request(MessageBusHandle handle, uint64_t replyIndex, void* context, OnReplyFunction onReply,
                          const MessageView& message, std::chrono::milliseconds timeout);
    uint32_t subscribe(MessageBusHandle handle, Subscription subscription);
    void unsubscribe(MessageBusHandle handle, uint32_t id);
    void releaseReplyHandler(MessageBusHandle handle, OnReplyFunction onReply);

    MODULE_STATUS deliver(MessageBusHandle handle, const MessageView& message, std::chrono::milliseconds timeout);
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    void setObserver(void* context, OnMessageFunction observer);
    Standin::BusCounts count();

private:
    struct Connection {
        Connection(Bus& bus, Standin::ConnectionUser user);

        bool isModule;
        std::map<uint32_t, Subscription> subscriptions;
        Courier messages;
        Courier replies;

        bool shouldFail(std::string_view call) const;
    };

    Connection* find(MessageBusHandle handle);
    void route(const Connection& from, const std::shared_ptr<Envelope>& envelope);

    Faltrix::SlimLock lock_;
    Faltrix::ConditionVariable progress_;
    uint32_t lastSubscriptionId_ = 0;
    uint64_t lastRequestId_ = 0;
    void* observerContext_ = nullptr;
    OnMessageFunction observer_ = nullptr;
    std::list<Connection> connections_;
};

} // namespace Tarnel
