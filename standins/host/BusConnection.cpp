#include "standins/host/BusConnection.h"

#include "foundation/win/ConditionVariable.h"
#include "framework/status/ExceptionBarrier.h"
#include "standins/machine/Machine.h"

#include <mutex>

namespace Standin {
namespace {

struct AwaitedReply {
    Faltrix::SlimLock lock;
    Faltrix::ConditionVariable changed;
    bool ended = false;
    std::optional<BusMessage> message;
};

MODULE_STATUS OnMessage(void* handler, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                        const wchar_t* payload)
{
    return Quenra::exceptionBarrier([&] {
        // Shared for the call, because a handler may unsubscribe itself.
        const auto running = *static_cast<std::shared_ptr<BusConnection::Handler>*>(handler);
        (*running)({name, payload, sender, *header});
    });
}

MODULE_STATUS OnReply(void* context, uint64_t /*replyIndex*/, const MessageHeader* header, const wchar_t* name,
                      const wchar_t* sender, const wchar_t* payload, MODULE_STATUS status)
{
    AwaitedReply& reply = *static_cast<AwaitedReply*>(context);
    const std::scoped_lock lock(reply.lock);
    reply.ended = true;
    reply.changed.notifyAll();
    return Quenra::exceptionBarrier([&] {
        if (status == MODULE_STATUS_SUCCESS)
            reply.message = BusMessage{name, payload, sender, *header};
    });
}

// Calls an entry that takes a header and the three strings between its own arguments.
template <typename Entry, typename... Trailing>
MODULE_STATUS Send(const Entry& entry, const BusMessage& message, Trailing... trailing)
{
    const MessageHeader header = message.sizedHeader();
    return entry(&header, message.name.c_str(), message.sender.c_str(), message.payload.c_str(), trailing...);
}

} // namespace

MessageHeader PlainHeader()
{
    MessageHeader header{};
    header.version = MESSAGE_HEADER_VERSION;
    header.kind = MESSAGE_HEADER_KIND_EXTENDED;
    header.extension = {MESSAGE_HEADER_EXTENSION_SESSION, sizeof(MessageHeaderExtension), 0};
    return header;
}

MessageHeader BusMessage::sizedHeader() const
{
    constexpr size_t kNuls = 3;
    MessageHeader sized = header;
    sized.totalSize = sizeof(sized) + (name.size() + sender.size() + payload.size() + kNuls) * sizeof(wchar_t);
    return sized;
}

BusConnection::BusConnection() : connection_(library_.open(ConnectionUser::Host)), handle_(connection_.get()) {}

MODULE_STATUS BusConnection::publish(const BusMessage& message)
{
    return Send(std::bind_front(library_.functions().publish, handle_), message);
}

MODULE_STATUS BusConnection::publish(const std::wstring& name, const std::wstring& payload)
{
    return publish(BusMessage{name, payload});
}

MODULE_STATUS BusConnection::deliver(const BusMessage& message)
{
    const MODULE_STATUS status = Send(std::bind_front(library_.control().deliver, handle_), message, kPatience.count());
    return status == MODULE_STATUS_TIMEOUT || waitUntilIdle() ? status : MODULE_STATUS_TIMEOUT;
}

MODULE_STATUS BusConnection::deliver(const std::wstring& name, const std::wstring& payload)
{
    return deliver(BusMessage{name, payload});
}

std::optional<BusMessage> BusConnection::request(const BusMessage& message, std::chrono::milliseconds timeout)
{
    AwaitedReply reply;
    const auto entry = std::bind_front(library_.functions().request, handle_, uint64_t{0}, &reply, OnReply);
    Check(Send(entry, message, timeout.count()), message.name);

    const std::scoped_lock lock(reply.lock);
    reply.changed.wait(reply.lock, [&] { return reply.ended; });
    return std::move(reply.message);
}

MODULE_STATUS BusConnection::reply(const BusMessage& request, BusMessage answer)
{
    answer.header.flags |= 1u << MESSAGE_FLAG_REPLY;
    answer.header.replyId = request.header.replyId;
    return publish(answer);
}

uint32_t BusConnection::subscribe(const std::wstring& name, Handler handler)
{
    return add(library_.functions().subscribe, name, std::move(handler));
}

uint32_t BusConnection::subscribeFilter(const std::wstring& pattern, Handler handler)
{
    return add(library_.functions().subscribeFilter, pattern, std::move(handler));
}

uint32_t BusConnection::answer(const std::wstring& name, Responder responder)
{
    return subscribe(name, [this, responder = std::move(responder)](const BusMessage& request) {
        if (const auto payload = responder(request))
            reply(request, {request.name, *payload});
    });
}

uint32_t BusConnection::add(SubscribeFunction entry, const std::wstring& nameOrPattern, Handler handler)
{
    const std::scoped_lock lock(lock_);
    Subscriber& subscriber = subscribers_.emplace_back(Subscriber{0, std::make_shared<Handler>(std::move(handler))});
    subscriber.id = entry(handle_, &subscriber.handler, OnMessage, nameOrPattern.c_str());
    Check(subscriber.id ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER, nameOrPattern);
    return subscriber.id;
}

void BusConnection::unsubscribe(uint32_t id)
{
    library_.functions().unsubscribe(handle_, id);
    const std::scoped_lock lock(lock_);
    subscribers_.remove_if([&](const Subscriber& subscriber) { return subscriber.id == id; });
}

bool BusConnection::waitUntilIdle(std::chrono::milliseconds timeout) const
{
    return library_.control().waitUntilIdle(timeout.count());
}

} // namespace Standin
