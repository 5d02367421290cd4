#include "framework/bus/MessageBusClient.h"

#include "foundation/logging/Log.h"
#include "foundation/win/OrDefault.h"
#include "framework/bus/MessageBusLib.h"
#include "framework/bus/Subscription.h"
#include "framework/message/ReplyImpl.h"
#include "framework/status/ExceptionBarrier.h"
#include "framework/status/ModuleException.h"
#include "framework/wrappers/ProcessAPI.h"

#include <mutex>
#include <regex>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"MessageBusClient";

constexpr bool kPlain = false;
constexpr bool kExtended = true;

constexpr DWORD kNoSession = 0;

DWORD findSessionId(ProcessAPI& process)
{
    constexpr const wchar_t* kFunction = L"Quenra::MessageBusClient::MessageBusClient";
    const DWORD processId = process.getCurrentProcessId();
    DWORD sessionId = kNoSession;
    if (!process.processIdToSessionId(processId, &sessionId)) {
        LOG(LOG_ERROR, kFunction, L"Failed to get the session id for process %ld - defaulting to %ld", processId,
            kNoSession);
        return kNoSession;
    }
    LOG(LOG_NORMAL, kFunction, L"Found session id %ld for process %ld", sessionId, processId);
    return sessionId;
}

bool isFromOtherSession(Message& message, DWORD sessionId)
{
    const MessageHeaderExtension* const extension =
        getHeaderExtension(message.getHeader(), MESSAGE_HEADER_KIND_EXTENDED);
    return extension && extension->sessionId != kNoSession && extension->sessionId != sessionId;
}

// A reply goes to the requester alone, so the name's subscribers get a copy unless the header says otherwise.
bool needsNonReplyCopy(const MessageHeader* header)
{
    return isHeaderFlagSet(header, MESSAGE_FLAG_REPLY) && !isHeaderFlagSet(header, MESSAGE_FLAG_NO_COPY) &&
           !isHeaderFlagSet(header, MESSAGE_FLAG_COPY_MADE);
}

void logRefusal(const Subscription& subscription, const std::wstring& alias)
{
    if (subscription.isPattern()) {
        LOG(LOG_ERROR, L"Quenra::MessageBusClient::subscribeFilter",
            L"Failed to subscribeFilter. Alias: %ls Message nameRegex: %ls", alias, subscription.text());
    } else {
        LOG(LOG_ERROR, L"Quenra::MessageBusClient::subscribe", L"Failed to subscribe. Alias: %ls Message name: %ls",
            alias, subscription.text());
    }
}

} // namespace

MessageBusClient::MessageBusClient() : MessageBusClient(std::make_shared<MessageBusLib>()) {}

MessageBusClient::MessageBusClient(std::shared_ptr<MessageBusShim> shim, std::shared_ptr<ProcessAPI> process)
    : shim_(std::move(shim)),
      process_(Faltrix::OrDefault(std::move(process))),
      replyCallback_(std::bind_front(&MessageBusClient::replyCallback, this))
{
    if (!shim_)
        throw ModuleException("Invalid message bus shim");
    sessionId_ = findSessionId(*process_);
}

MessageBusClient::~MessageBusClient()
{
    endCallbacks();
    exceptionBarrier([this] { shim_->releaseReplyHandler(); });

    const std::scoped_lock lock(replyLock_);
    for (const auto& [index, pending] : pendingReplies_)
        pending.state->complete(MODULE_STATUS_UNSUCCESSFUL, nullptr);
}

void MessageBusClient::endCallbacks() noexcept
{
    decltype(subscriptions_) ending;
    {
        const std::scoped_lock lock(subscriptionLock_);
        subscriptionsEnded_ = true;
        ending.swap(subscriptions_);
    }
    for (const auto& entry : ending)
        exceptionBarrier([&] { removeFromBus(entry.second); });
    callbacks_.closeWhenIdle();
}

MODULE_STATUS MessageBusClient::publish(const std::shared_ptr<Message>& message)
{
    return internalPublish(message, kPlain);
}

MODULE_STATUS MessageBusClient::publishEx(const std::shared_ptr<Message>& message)
{
    return internalPublish(message, kExtended);
}

MODULE_STATUS MessageBusClient::internalPublish(const std::shared_ptr<Message>& message, bool extended)
{
    constexpr const wchar_t* kFunction = L"Quenra::MessageBusClient::internalPublish";
    if (!message)
        return MODULE_STATUS_INVALID_PARAMETER;

    MessageHeader* const header = message->getHeader();
    const bool copyIsDue = needsNonReplyCopy(header);
    if (copyIsDue)
        setHeaderFlag(header, MESSAGE_FLAG_COPY_MADE);

    if (const MODULE_STATUS status = shim_->publish(message, extended)) {
        LOG(LOG_ERROR, kFunction, L"Failed to publish message. Error code %lu.", status);
        return status;
    }

    if (copyIsDue) {
        clearHeaderFlag(header, MESSAGE_FLAG_REPLY);
        clearReplyId(header);
        if (const MODULE_STATUS status = shim_->publish(message, extended))
            LOG(LOG_WARNING, kFunction, L"Failed to publish non-reply copy of the message. Error code %lu.", status);
    }
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS MessageBusClient::request(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                        const std::chrono::milliseconds& timeout)
{
    return internalRequest(message, std::move(handler), timeout, kPlain);
}

MODULE_STATUS MessageBusClient::request(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                        const std::chrono::milliseconds& timeout)
{
    return internalRequest(message, reply, timeout, kPlain);
}

MODULE_STATUS MessageBusClient::requestEx(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                          const std::chrono::milliseconds& timeout)
{
    return internalRequest(message, std::move(handler), timeout, kExtended);
}

MODULE_STATUS MessageBusClient::requestEx(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                          const std::chrono::milliseconds& timeout)
{
    return internalRequest(message, reply, timeout, kExtended);
}

// Both forms allocate all they need before the request goes out: after that, nothing may keep the answer from the
// caller.
MODULE_STATUS MessageBusClient::internalRequest(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                                std::chrono::milliseconds timeout, bool extended)
{
    const auto state = std::make_shared<ReplyState>();
    auto completion = [reply = std::make_shared<ReplyImpl>(state), handler = std::move(handler)] {
        reply->wait();
        handler(reply);
    };
    return sendRequest(message, {state, std::move(completion)}, timeout, extended);
}

MODULE_STATUS MessageBusClient::internalRequest(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                                std::chrono::milliseconds timeout, bool extended)
{
    const auto state = std::make_shared<ReplyState>();
    auto result = std::make_shared<ReplyImpl>(state);
    const MODULE_STATUS status = sendRequest(message, {state, nullptr}, timeout, extended);
    if (status == MODULE_STATUS_SUCCESS)
        reply = std::move(result);
    return status;
}

MODULE_STATUS MessageBusClient::sendRequest(const std::shared_ptr<Message>& message, PendingReply pending,
                                            std::chrono::milliseconds timeout, bool extended)
{
    constexpr const wchar_t* kFunction = L"Quenra::MessageBusClient::internalRequest";
    std::unique_lock lock(replyLock_);
    const uint64_t index = nextReplyIndex_++;
    if (!pendingReplies_.try_emplace(index, std::move(pending)).second) {
        LOG(LOG_ERROR, kFunction, L"Unable to create reply promise. Returning.");
        return MODULE_STATUS_UNSUCCESSFUL;
    }
    // The reply may come before the bus returns, even on this thread.
    lock.unlock();

    const MODULE_STATUS status = shim_->request(message, index, &replyCallback_, timeout, extended);
    if (status != MODULE_STATUS_SUCCESS) {
        lock.lock();
        pendingReplies_.erase(index);
        LOG(LOG_ERROR, kFunction, L"Failed to make request. Error code %lu.", status);
    }
    return status;
}

MODULE_STATUS MessageBusClient::replyCallback(uint64_t replyIndex, const std::shared_ptr<Message>& reply,
                                              MODULE_STATUS status)
{
    const std::scoped_lock lock(replyLock_);
    const auto entry = pendingReplies_.extract(replyIndex);
    if (!entry) {
        LOG(LOG_WARNING, L"Quenra::MessageBusClient::replyCallback", L"Reply index not found. Returning");
        return MODULE_STATUS_NOT_FOUND;
    }

    const PendingReply& pending = entry.mapped();
    pending.state->complete(status, reply);
    if (pending.completion)
        callbacks_.run([&] { return exceptionBarrier(pending.completion); });
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS MessageBusClient::subscribe(const std::wstring& messageName, const std::wstring& alias,
                                          MessageCallback callback)
{
    return addSubscription(
        alias, std::make_shared<Subscription>(Subscription::Kind::Name, messageName, std::move(callback), callbacks_));
}

MODULE_STATUS MessageBusClient::subscribe(const std::wstring& messageName, MessageCallback callback)
{
    return subscribe(messageName, messageName, std::move(callback));
}

MODULE_STATUS MessageBusClient::subscribeInSession(const std::wstring& messageName, const std::wstring& alias,
                                                   MessageCallback callback)
{
    return subscribe(messageName, alias, inSession(std::move(callback)));
}

MODULE_STATUS MessageBusClient::subscribeInSession(const std::wstring& messageName, MessageCallback callback)
{
    return subscribeInSession(messageName, messageName, std::move(callback));
}

MODULE_STATUS MessageBusClient::subscribeFilter(const std::wstring& nameRegex, const std::wstring& alias,
                                                MessageCallback callback)
{
    try {
        return addSubscription(alias, std::make_shared<Subscription>(Subscription::Kind::Pattern, nameRegex,
                                                                     std::move(callback), callbacks_));
    } catch (const std::regex_error& error) {
        LOG(LOG_ERROR, L"Quenra::MessageBusClient::subscribeFilter",
            L"subscribeFilter failed. Regex error with regex \"%ls\" [caught: %hs]", nameRegex, error.what());
        return MODULE_STATUS_INVALID_PARAMETER;
    }
}

MODULE_STATUS MessageBusClient::subscribeFilter(const std::wstring& nameRegex, MessageCallback callback)
{
    return subscribeFilter(nameRegex, nameRegex, std::move(callback));
}

MODULE_STATUS MessageBusClient::subscribeFilterInSession(const std::wstring& nameRegex, const std::wstring& alias,
                                                         MessageCallback callback)
{
    return subscribeFilter(nameRegex, alias, inSession(std::move(callback)));
}

MODULE_STATUS MessageBusClient::subscribeFilterInSession(const std::wstring& nameRegex, MessageCallback callback)
{
    return subscribeFilterInSession(nameRegex, nameRegex, std::move(callback));
}

MessageCallback MessageBusClient::inSession(MessageCallback callback) const
{
    if (sessionId_ == kNoSession)
        return callback;
    return [sessionId = sessionId_, callback = std::move(callback)](std::shared_ptr<Message> message) {
        return isFromOtherSession(*message, sessionId) ? MODULE_STATUS_SUCCESS : callback(std::move(message));
    };
}

MODULE_STATUS MessageBusClient::addSubscription(const std::wstring& alias,
                                                const std::shared_ptr<Subscription>& subscription)
{
    const std::scoped_lock lock(subscriptionLock_);
    if (subscriptionsEnded_)
        return MODULE_STATUS_INVALID_STATE;

    // Stored first: once the bus has the address, a failed allocation must not free what it points to.
    AliasSubscriptions& ofAlias = subscriptions_[alias];
    Subscriptions& list = subscription->isPattern() ? ofAlias.byPattern : ofAlias.byName;
    list.push_back(subscription);
    if (subscription->addTo(*shim_))
        return MODULE_STATUS_SUCCESS;

    list.pop_back();
    logRefusal(*subscription, alias);
    return MODULE_STATUS_UNSUCCESSFUL;
}

MODULE_STATUS MessageBusClient::unsubscribe(const std::wstring& alias)
{
    std::unique_lock lock(subscriptionLock_);
    const auto entry = subscriptions_.extract(alias);
    lock.unlock();

    if (entry)
        removeFromBus(entry.mapped());
    else
        LOG(LOG_WARNING, L"Quenra::MessageBusClient::unsubscribe", L"Subscription not found. Alias: %ls.", alias);
    return MODULE_STATUS_SUCCESS;
}

// Never under the subscription lock: the bus may wait here for a running callback that wants that lock.
void MessageBusClient::removeFromBus(const AliasSubscriptions& subscriptions)
{
    for (const Subscriptions* list : {&subscriptions.byName, &subscriptions.byPattern}) {
        for (const auto& subscription : *list)
            subscription->removeFrom(*shim_);
    }
}

MODULE_STATUS MessageBusClient::dispatchDirectMessage(std::shared_ptr<Message> message)
{
    if (!message)
        return MODULE_STATUS_INVALID_PARAMETER;

    const std::scoped_lock lock(subscriptionLock_);
    for (const auto& [alias, ofAlias] : subscriptions_) {
        for (const Subscriptions* list : {&ofAlias.byName, &ofAlias.byPattern}) {
            for (const auto& subscription : *list) {
                if (subscription->matches(message->getName()))
                    subscription->deliver(message);
            }
        }
    }
    return MODULE_STATUS_SUCCESS;
}

} // namespace Quenra
