#include "framework/bus/MessageBusShimImpl.h"

#include "foundation/logging/Log.h"
#include "framework/status/ExceptionBarrier.h"
#include "framework/status/ModuleException.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"MessageBusShimImpl";

} // namespace

MessageBusShimImpl::MessageBusShimImpl(MessageBusHandle handle, const MessageBusFunctions* functions)
    : handle_(handle), functions_(functions)
{
    constexpr const wchar_t* kFunction = L"Quenra::MessageBusShimImpl::MessageBusShimImpl";
    if (!handle_) {
        LOG(LOG_ERROR, kFunction, L"Invalid message bus handle. Throwing ModuleException.");
        throw ModuleException("Invalid message bus handle");
    }
    if (!functions_) {
        LOG(LOG_ERROR, kFunction, L"Invalid message bus functions object. Throwing ModuleException.");
        throw ModuleException("Invalid message bus functions object");
    }
}

MessageBusShimImpl::~MessageBusShimImpl()
{
    exceptionBarrier([this] { MessageBusShimImpl::releaseReplyHandler(); });
}

MODULE_STATUS MessageBusShimImpl::publish(const std::shared_ptr<Message>& message, bool extended)
{
    if (!message)
        return MODULE_STATUS_INVALID_PARAMETER;
    const PublishFunction entry = extended ? functions_->publishEx : functions_->publish;
    return entry(handle_, message->getHeader(), message->getName().c_str(), message->getSender().c_str(),
                 message->getPayload().c_str());
}

MODULE_STATUS MessageBusShimImpl::request(const std::shared_ptr<Message>& message, uint64_t replyIndex,
                                          ReplyCallback* context, const std::chrono::milliseconds& timeout,
                                          bool extended)
{
    if (!message)
        return MODULE_STATUS_INVALID_PARAMETER;
    const RequestFunction entry = extended ? functions_->requestEx : functions_->request;
    return entry(handle_, replyIndex, context, onReply, message->getHeader(), message->getName().c_str(),
                 message->getSender().c_str(), message->getPayload().c_str(), timeout.count());
}

void MessageBusShimImpl::releaseReplyHandler()
{
    functions_->releaseReplyHandler(handle_, onReply);
}

uint32_t MessageBusShimImpl::subscribe(const std::wstring& messageName, MessageCallback* context)
{
    return functions_->subscribe(handle_, context, onMessage, messageName.c_str());
}

uint32_t MessageBusShimImpl::subscribeFilter(const std::wstring& nameRegex, MessageCallback* context)
{
    return functions_->subscribeFilter(handle_, context, onMessage, nameRegex.c_str());
}

void MessageBusShimImpl::unsubscribe(uint32_t subscriptionId)
{
    functions_->unsubscribe(handle_, subscriptionId);
}

MODULE_STATUS onMessage(void* context, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                        const wchar_t* payload) noexcept
{
    if (!context)
        return MODULE_STATUS_INVALID_PARAMETER;
    auto message = createIncomingMessage(header, name, sender, payload);
    if (!message)
        return MODULE_STATUS_UNKNOWN_EXCEPTION;
    return exceptionBarrier([&] { return (*static_cast<MessageCallback*>(context))(std::move(message)); });
}

MODULE_STATUS onReply(void* context, uint64_t replyIndex, const MessageHeader* header, const wchar_t* name,
                      const wchar_t* sender, const wchar_t* payload, MODULE_STATUS status) noexcept
{
    if (!context)
        return MODULE_STATUS_INVALID_PARAMETER;
    // A reply that there is no memory for is still reported, as an empty one: somebody may be waiting for it.
    const auto reply = status == MODULE_STATUS_SUCCESS ? createIncomingMessage(header, name, sender, payload) : nullptr;
    return exceptionBarrier([&] { return (*static_cast<ReplyCallback*>(context))(replyIndex, reply, status); });
}

} // namespace Quenra
