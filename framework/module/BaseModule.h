// The base class of every module. It keeps what the host hands over at initialisation, and is the module's way to the
// bus: until baseInitialize has succeeded, every bus operation gives MODULE_STATUS_INVALID_STATE.
//
// It has no lock. baseInitialize runs before any message can arrive, and the fields are only read afterwards.
#pragma once

#include "framework/bus/MessageBus.h"
#include "framework/container/IOCContainer.h"
#include "framework/module/Module.h"
#include "framework/module/ModuleManagerShim.h"

#include <unordered_map>

namespace Quenra {

using ModuleProperties = std::unordered_map<std::wstring, std::wstring>;

class BaseModule : public Module, public MessageBus {
public:
    // Makes a container of its own when it is given none.
    explicit BaseModule(std::shared_ptr<Faltrix::IOCContainer> container = nullptr);
    BaseModule(const BaseModule&) = delete;
    BaseModule& operator=(const BaseModule&) = delete;

    MODULE_STATUS initialize() override { return MODULE_STATUS_SUCCESS; }
    MODULE_STATUS start() override { return MODULE_STATUS_SUCCESS; }
    MODULE_STATUS stop() override { return MODULE_STATUS_SUCCESS; }
    MODULE_STATUS uninitialize() override { return MODULE_STATUS_SUCCESS; }

    virtual MODULE_STATUS baseInitialize(const std::wstring& moduleName, const std::wstring& secondName,
                                         const ModuleProperties& properties,
                                         std::shared_ptr<internal::ModuleManagerShim> manager,
                                         std::shared_ptr<MessageBus> bus);

    MODULE_STATUS directMessage(std::shared_ptr<Message> message);

    // DestroyModule calls this while the module is still whole: by the time a base class's destructor could, the state
    // that the callbacks use is gone. It ends the callbacks of the module's bus and of the CallbackSource in its
    // container, and waits for those that are running. See MessageBusClient::endCallbacks. A module whose callbacks may
    // wait on something outside ends that first.
    virtual void endCallbacks() noexcept;

    const std::wstring& getModuleName() const noexcept { return moduleName_; }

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

private:
    void endBusCallbacks() noexcept;

    std::shared_ptr<Faltrix::IOCContainer> container_;
    std::wstring moduleName_;
    std::wstring secondName_;
    ModuleProperties properties_;
    std::shared_ptr<internal::ModuleManagerShim> manager_;
    std::shared_ptr<MessageBus> bus_;
};

} // namespace Quenra
