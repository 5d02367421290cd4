// The C face of the stand-in bus. It has no thread once its last connection is closed, and can then be unloaded.
#include "framework/status/ExceptionBarrier.h"
#include "standins/common/Faults.h"
#include "standins/tarnel/Bus.h"

namespace Tarnel {
namespace {

using Quenra::exceptionBarrier;
using std::chrono::milliseconds;

Bus bus;

MODULE_STATUS OpenFor(MessageBusHandle* handle, Standin::ConnectionUser user)
{
    return exceptionBarrier([&] { return bus.open(handle, user); });
}

MODULE_STATUS Open(MessageBusHandle* handle)
{
    return Standin::ShouldFail("Tarnel::open") ? MODULE_STATUS_UNSUCCESSFUL
                                               : OpenFor(handle, Standin::ConnectionUser::Module);
}

MODULE_STATUS Publish(MessageBusHandle handle, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                      const wchar_t* payload)
{
    return exceptionBarrier([&] { return bus.publish(handle, {header, name, sender, payload}); });
}

MODULE_STATUS Request(MessageBusHandle handle, uint64_t replyIndex, void* context, OnReplyFunction onReply,
                      const MessageHeader* header, const wchar_t* name, const wchar_t* sender, const wchar_t* payload,
                      int64_t timeout)
{
    return exceptionBarrier([&] {
        return bus.request(handle, replyIndex, context, onReply, {header, name, sender, payload},
                           milliseconds(timeout));
    });
}

uint32_t Subscribe(MessageBusHandle handle, void* context, OnMessageFunction onMessage, const wchar_t* name)
{
    uint32_t id = 0;
    exceptionBarrier([&] { id = bus.subscribe(handle, {context, onMessage, name, std::nullopt}); });
    return id;
}

uint32_t SubscribeFilter(MessageBusHandle handle, void* context, OnMessageFunction onMessage, const wchar_t* pattern)
{
    uint32_t id = 0;
    exceptionBarrier([&] { id = bus.subscribe(handle, {context, onMessage, {}, Quenra::NamePattern(pattern)}); });
    return id;
}

MODULE_STATUS Deliver(MessageBusHandle handle, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                      const wchar_t* payload, int64_t timeout)
{
    return exceptionBarrier([&] {
        return bus.deliver(handle, {header, name, sender, payload}, milliseconds(timeout));
    });
}

constexpr MessageBusFunctions kFunctions = {
    .open = Open,
    .close = [](MessageBusHandle handle) { return bus.close(handle); },
    .publish = Publish,
    .request = Request,
    .subscribe = Subscribe,
    .subscribeFilter = SubscribeFilter,
    .unsubscribe = [](MessageBusHandle handle, uint32_t id) { bus.unsubscribe(handle, id); },
    .releaseReplyHandler = [](MessageBusHandle handle,
                              OnReplyFunction onReply) { bus.releaseReplyHandler(handle, onReply); },
    .publishEx = Publish,
    .requestEx = Request,
};

constexpr Standin::TarnelControl kControl = {
    .functions = &kFunctions,
    .open = OpenFor,
    .deliver = Deliver,
    .waitUntilIdle = [](int64_t timeout) { return bus.waitUntilIdle(milliseconds(timeout)); },
    .setObserver = [](void* context, OnMessageFunction observer) { bus.setObserver(context, observer); },
    .count = [] { return bus.count(); },
};

} // namespace
} // namespace Tarnel

const void* CreateObject(uint32_t version)
{
    return Standin::ShouldFail("Tarnel::CreateObject") || version != LIBRARY_VERSION_NUMBER ? nullptr
                                                                                            : &Tarnel::kFunctions;
}

void ReleaseObject() {}

const char* GetVersionStr()
{
    return LIBRARY_VERSION_TEXT;
}

uint32_t GetVersionNum()
{
    return LIBRARY_VERSION_NUMBER;
}

extern "C" const Standin::TarnelControl* GetTarnelControl()
{
    return &Tarnel::kControl;
}
