#include "tests/framework/bus/FakeBus.h"

namespace Testing {
namespace {

FakeBus& Note(MessageBusHandle handle, std::wstring call)
{
    FakeBus& bus = *static_cast<FakeBus*>(handle);
    bus.calls.push_back(std::move(call));
    return bus;
}

MODULE_STATUS NextResult(FakeBus& bus)
{
    if (bus.results.empty())
        return MODULE_STATUS_SUCCESS;
    const MODULE_STATUS result = bus.results.front();
    bus.results.pop_front();
    return result;
}

template <bool Extended>
MODULE_STATUS Publish(MessageBusHandle handle, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                      const wchar_t* payload)
{
    FakeBus& bus = Note(handle, std::wstring(Extended ? L"publishEx " : L"publish ") + name);
    bus.sent.push_back({name, payload, sender, *header});
    return NextResult(bus);
}

template <bool Extended>
MODULE_STATUS Ask(MessageBusHandle handle, uint64_t index, void* context, OnReplyFunction onReply,
                  const MessageHeader* header, const wchar_t* name, const wchar_t* sender, const wchar_t* payload,
                  int64_t timeout)
{
    FakeBus& bus = Note(handle, std::wstring(Extended ? L"requestEx " : L"request ") + name);
    bus.sent.push_back({name, payload, sender, *header});
    bus.requests.push_back({index, context, onReply, timeout});
    if (bus.duringRequest)
        bus.duringRequest(bus.requests.back());
    return NextResult(bus);
}

template <bool Filter>
uint32_t Subscribe(MessageBusHandle handle, void* context, OnMessageFunction onMessage, const wchar_t* name)
{
    FakeBus& bus = Note(handle, std::wstring(Filter ? L"subscribeFilter " : L"subscribe ") + name);
    if (NextResult(bus) != MODULE_STATUS_SUCCESS)
        return 0;
    bus.subscribers.push_back({context, onMessage});
    return static_cast<uint32_t>(bus.subscribers.size());
}

} // namespace

const MessageBusFunctions FakeBus::kFunctions = {
    .open = nullptr,
    .close = nullptr,
    .publish = Publish<false>,
    .request = Ask<false>,
    .subscribe = Subscribe<false>,
    .subscribeFilter = Subscribe<true>,
    .unsubscribe = [](MessageBusHandle handle, uint32_t id) { Note(handle, L"unsubscribe " + std::to_wstring(id)); },
    .releaseReplyHandler = [](MessageBusHandle handle, OnReplyFunction) { Note(handle, L"releaseReplyHandler"); },
    .publishEx = Publish<true>,
    .requestEx = Ask<true>,
};

} // namespace Testing
