#include "bench/DirectBus.h"

#include "bench/Timing.h"
#include "standins/host/BusConnection.h"

#include <utility>

namespace Bench {

// The modules call none of the entries that are left empty.
const MessageBusFunctions DirectBus::kFunctions = {
    .open = nullptr,
    .close = nullptr,
    .publish = publish,
    .request = nullptr,
    .subscribe = subscribe,
    .subscribeFilter = nullptr,
    .unsubscribe = [](MessageBusHandle, uint32_t) {},
    .releaseReplyHandler = [](MessageBusHandle, OnReplyFunction) {},
    .publishEx = nullptr,
    .requestEx = nullptr,
};

const DirectBus::Subscription& DirectBus::subscription(const std::wstring& name) const
{
    const auto found = subscriptions_.find(name);
    Require(found != subscriptions_.end(), "A module did not subscribe to its message.");
    return found->second;
}

void DirectBus::deliver(const std::wstring& name, const std::wstring& payload) const
{
    const auto& [context, onMessage] = subscription(name);
    const MessageHeader header = Standin::PlainHeader();
    Require(onMessage(context, &header, name.c_str(), Standin::kHostSender, payload.c_str()) == MODULE_STATUS_SUCCESS,
            "A module failed to handle a message.");
}

std::wstring DirectBus::takePublished(const std::wstring& name)
{
    return std::exchange(published_[name], {});
}

MODULE_STATUS DirectBus::publish(MessageBusHandle bus, const MessageHeader*, const wchar_t* name, const wchar_t*,
                                 const wchar_t* payload)
{
    static_cast<DirectBus*>(bus)->published_[name] = payload;
    return MODULE_STATUS_SUCCESS;
}

uint32_t DirectBus::subscribe(MessageBusHandle bus, void* context, OnMessageFunction onMessage, const wchar_t* name)
{
    auto& subscriptions = static_cast<DirectBus*>(bus)->subscriptions_;
    subscriptions[name] = {context, onMessage};
    return static_cast<uint32_t>(subscriptions.size());
}

} // namespace Bench
