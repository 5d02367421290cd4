#include "framework/module/BaseModule.h"

#include "foundation/logging/Log.h"
#include "foundation/win/OrDefault.h"
#include "framework/bus/MessageBusClient.h"
#include "framework/module/CallbackSource.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"BaseModule";

} // namespace

BaseModule::BaseModule(std::shared_ptr<Faltrix::IOCContainer> container)
    : container_(Faltrix::OrDefault(std::move(container)))
{}

MODULE_STATUS BaseModule::baseInitialize(const std::wstring& moduleName, const std::wstring& secondName,
                                         const ModuleProperties& properties,
                                         std::shared_ptr<internal::ModuleManagerShim> manager,
                                         std::shared_ptr<MessageBus> bus)
{
    constexpr const wchar_t* kFunction = L"Quenra::BaseModule::baseInitialize";
    // When a module is initialised again, the callbacks of its earlier bus must see none of the fields change.
    if (bus_ && bus != bus_)
        endBusCallbacks();
    moduleName_ = moduleName;
    secondName_ = secondName;
    properties_ = properties;

    if (!manager) {
        LOG(LOG_ERROR, kFunction, L"Invalid module manager object passed to base initialize.");
        return MODULE_STATUS_INVALID_PARAMETER;
    }
    manager_ = std::move(manager);

    if (!bus) {
        LOG(LOG_ERROR, kFunction, L"Invalid message bus object passed to base initialize.");
        return MODULE_STATUS_INVALID_PARAMETER;
    }
    bus_ = std::move(bus);
    container_->registerInstance<MessageBus>(Faltrix::kUnnamedRegistration, bus_);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS BaseModule::directMessage(std::shared_ptr<Message> message)
{
    constexpr const wchar_t* kFunction = L"Quenra::BaseModule::directMessage";
    auto* const client = dynamic_cast<MessageBusClient*>(bus_.get());
    if (!client) {
        LOG(LOG_ERROR, kFunction, L"Failed to process direct message. Invalid message bus client.");
        return MODULE_STATUS_INVALID_STATE;
    }

    const MODULE_STATUS status = client->dispatchDirectMessage(std::move(message));
    if (status != MODULE_STATUS_SUCCESS) {
        LOG(LOG_ERROR, kFunction, L"Failed to process direct message. Module: %ls. Module Status: %ls(%lu)",
            moduleName_, moduleStatusToString(status), status);
    }
    return status;
}

void BaseModule::endCallbacks() noexcept
{
    endBusCallbacks();
    if (const auto source = container_->resolve<CallbackSource>(Faltrix::kUnnamedRegistration))
        source->endCallbacks();
}

void BaseModule::endBusCallbacks() noexcept
{
    if (auto* const client = dynamic_cast<MessageBusClient*>(bus_.get()))
        client->endCallbacks();
}

MODULE_STATUS BaseModule::publish(const std::shared_ptr<Message>& message)
{
    return bus_ ? bus_->publish(message) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::publishEx(const std::shared_ptr<Message>& message)
{
    return bus_ ? bus_->publishEx(message) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::request(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                  const std::chrono::milliseconds& timeout)
{
    return bus_ ? bus_->request(message, std::move(handler), timeout) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::request(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                  const std::chrono::milliseconds& timeout)
{
    return bus_ ? bus_->request(message, reply, timeout) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::requestEx(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                    const std::chrono::milliseconds& timeout)
{
    return bus_ ? bus_->requestEx(message, std::move(handler), timeout) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::requestEx(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                    const std::chrono::milliseconds& timeout)
{
    return bus_ ? bus_->requestEx(message, reply, timeout) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribe(const std::wstring& messageName, const std::wstring& alias,
                                    MessageCallback callback)
{
    return bus_ ? bus_->subscribe(messageName, alias, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribe(const std::wstring& messageName, MessageCallback callback)
{
    return bus_ ? bus_->subscribe(messageName, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeInSession(const std::wstring& messageName, const std::wstring& alias,
                                             MessageCallback callback)
{
    return bus_ ? bus_->subscribeInSession(messageName, alias, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeInSession(const std::wstring& messageName, MessageCallback callback)
{
    return bus_ ? bus_->subscribeInSession(messageName, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeFilter(const std::wstring& nameRegex, const std::wstring& alias,
                                          MessageCallback callback)
{
    return bus_ ? bus_->subscribeFilter(nameRegex, alias, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeFilter(const std::wstring& nameRegex, MessageCallback callback)
{
    return bus_ ? bus_->subscribeFilter(nameRegex, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeFilterInSession(const std::wstring& nameRegex, const std::wstring& alias,
                                                   MessageCallback callback)
{
    return bus_ ? bus_->subscribeFilterInSession(nameRegex, alias, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::subscribeFilterInSession(const std::wstring& nameRegex, MessageCallback callback)
{
    return bus_ ? bus_->subscribeFilterInSession(nameRegex, std::move(callback)) : MODULE_STATUS_INVALID_STATE;
}

MODULE_STATUS BaseModule::unsubscribe(const std::wstring& alias)
{
    return bus_ ? bus_->unsubscribe(alias) : MODULE_STATUS_INVALID_STATE;
}

} // namespace Quenra
