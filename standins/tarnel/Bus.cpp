#include "standins/tarnel/Bus.h"

#include "standins/common/Faults.h"

#include <mutex>
#include <stdexcept>

namespace Tarnel {
namespace {

using Standin::ConnectionUser;

// The stand-in is strict, so that a caller's slip shows in the tests.
std::shared_ptr<Envelope> Seal(const MessageView& message)
{
    if (!message.header || message.header->kind != MESSAGE_HEADER_KIND_EXTENDED || !message.name || !message.sender ||
        !message.payload)
        throw std::invalid_argument("The message is incomplete.");
    return std::make_shared<Envelope>(Envelope{*message.header, message.name, message.sender, message.payload});
}

Delivery MessageDelivery(uint32_t id, const Subscription& subscription, const std::shared_ptr<Envelope>& envelope)
{
    const auto callback = [context = subscription.context,
                           onMessage = subscription.onMessage](const Envelope* message) {
        return onMessage(context, &message->header, message->name.c_str(), message->sender.c_str(),
                         message->payload.c_str());
    };
    return {id, callback, envelope};
}

Delivery ReplyDelivery(uint64_t requestId, uint64_t replyIndex, void* context, OnReplyFunction onReply)
{
    const auto callback = [=](const Envelope* reply) {
        if (!reply)
            return onReply(context, replyIndex, nullptr, nullptr, nullptr, nullptr, MODULE_STATUS_TIMEOUT);
        return onReply(context, replyIndex, &reply->header, reply->name.c_str(), reply->sender.c_str(),
                       reply->payload.c_str(), MODULE_STATUS_SUCCESS);
    };
    return {reinterpret_cast<uintptr_t>(onReply), callback, nullptr, requestId};
}

} // namespace

Bus::Connection::Connection(Bus& bus, ConnectionUser user)
    : isModule(user == ConnectionUser::Module), messages(bus.lock_, bus.progress_), replies(bus.lock_, bus.progress_)
{}

bool Bus::Connection::shouldFail(std::string_view call) const
{
    return isModule && Standin::ShouldFail(call);
}

MODULE_STATUS Bus::open(MessageBusHandle* handle, ConnectionUser user)
{
    const std::scoped_lock lock(lock_);
    *handle = &connections_.emplace_back(*this, user);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS Bus::close(MessageBusHandle handle)
{
    // Destroyed after the lock is released, because its threads need the lock to end.
    std::list<Connection> closing;
    const std::scoped_lock lock(lock_);
    const auto connection = std::ranges::find_if(connections_, [&](const Connection& each) { return &each == handle; });
    if (connection == connections_.end())
        return MODULE_STATUS_INVALID_HANDLE;
    if (connection->messages.isCurrentThread() || connection->replies.isCurrentThread())
        return MODULE_STATUS_INVALID_STATE;

    // A close that is made to fail still closes: the caller has no way to try again.
    closing.splice(closing.end(), connections_, connection);
    return connection->shouldFail("Tarnel::close") ? MODULE_STATUS_UNSUCCESSFUL : MODULE_STATUS_SUCCESS;
}

MODULE_STATUS Bus::publish(MessageBusHandle handle, const MessageView& message)
{
    const auto envelope = Seal(message);
    const std::scoped_lock lock(lock_);
    const Connection* const connection = find(handle);
    if (!connection)
        return MODULE_STATUS_INVALID_HANDLE;
    if (connection->shouldFail("Tarnel::publish"))
        return MODULE_STATUS_UNSUCCESSFUL;

    route(*connection, envelope);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS Bus::request(MessageBusHandle handle, uint64_t replyIndex, void* context, OnReplyFunction onReply,
                           const MessageView& message, std::chrono::milliseconds timeout)
{
    const auto envelope = Seal(message);
    const std::scoped_lock lock(lock_);
    Connection* const connection = find(handle);
    if (!connection)
        return MODULE_STATUS_INVALID_HANDLE;
    if (connection->shouldFail("Tarnel::request"))
        return MODULE_STATUS_UNSUCCESSFUL;

    envelope->header.replyId = ++lastRequestId_;
    connection->replies.post(ReplyDelivery(lastRequestId_, replyIndex, context, onReply), timeout);
    route(*connection, envelope);
    return MODULE_STATUS_SUCCESS;
}

uint32_t Bus::subscribe(MessageBusHandle handle, Subscription subscription)
{
    const std::scoped_lock lock(lock_);
    Connection* const connection = find(handle);
    if (!connection || connection->shouldFail(subscription.pattern ? "Tarnel::subscribeFilter" : "Tarnel::subscribe"))
        return 0;

    connection->subscriptions.emplace(++lastSubscriptionId_, std::move(subscription));
    return lastSubscriptionId_;
}

void Bus::unsubscribe(MessageBusHandle handle, uint32_t id)
{
    const std::scoped_lock lock(lock_);
    if (Connection* const connection = find(handle)) {
        connection->subscriptions.erase(id);
        connection->messages.cancel(id);
    }
}

void Bus::releaseReplyHandler(MessageBusHandle handle, OnReplyFunction onReply)
{
    const std::scoped_lock lock(lock_);
    if (Connection* const connection = find(handle))
        connection->replies.cancel(reinterpret_cast<uintptr_t>(onReply));
}

MODULE_STATUS Bus::deliver(MessageBusHandle handle, const MessageView& message, std::chrono::milliseconds timeout)
{
    const auto envelope = Seal(message);
    const std::scoped_lock lock(lock_);
    const Connection* const connection = find(handle);
    if (!connection)
        return MODULE_STATUS_INVALID_HANDLE;

    route(*connection, envelope);
    // Each delivery holds the envelope, and lets go of it under the lock.
    if (!progress_.waitFor(lock_, timeout, [&] { return envelope.use_count() == 1; }))
        return MODULE_STATUS_TIMEOUT;
    return envelope->outcome.value_or(MODULE_STATUS_NO_SUBSCRIBERS);
}

bool Bus::waitUntilIdle(std::chrono::milliseconds timeout)
{
    const std::scoped_lock lock(lock_);
    return progress_.waitFor(lock_, timeout, [this] {
        return std::ranges::all_of(connections_, [](const Connection& connection) {
            return connection.messages.isIdle() && connection.replies.isIdle();
        });
    });
}

void Bus::setObserver(void* context, OnMessageFunction observer)
{
    const std::scoped_lock lock(lock_);
    observerContext_ = context;
    observer_ = observer;
}

Standin::BusCounts Bus::count()
{
    const std::scoped_lock lock(lock_);
    Standin::BusCounts counts{};
    for (const Connection& connection : connections_) {
        if (!connection.isModule)
            continue;
        ++counts.connections;
        counts.subscriptions += connection.subscriptions.size();
        counts.pendingRequests += connection.replies.queued();
    }
    return counts;
}

Bus::Connection* Bus::find(MessageBusHandle handle)
{
    for (Connection& connection : connections_) {
        if (&connection == handle)
            return &connection;
    }
    return nullptr;
}

void Bus::route(const Connection& from, const std::shared_ptr<Envelope>& envelope)
{
    const Envelope& message = *envelope;
    if (observer_ && from.isModule)
        observer_(observerContext_, &message.header, message.name.c_str(), message.sender.c_str(),
                  message.payload.c_str());

    for (Connection& connection : connections_) {
        if (message.header.flags & (1u << MESSAGE_FLAG_REPLY)) {
            connection.replies.answer(message.header.replyId, envelope);
            continue;
        }
        for (const auto& [id, subscription] : connection.subscriptions) {
            if (subscription.pattern ? subscription.pattern->matches(message.name) : subscription.name == message.name)
                connection.messages.post(MessageDelivery(id, subscription, envelope));
        }
    }
}

} // namespace Tarnel
