#include "standins/host/HostedModule.h"

namespace Standin {
namespace {

uint64_t ManagerCallback(void* /*context*/, uint64_t, uint64_t, uint64_t)
{
    return MODULE_STATUS_NOT_IMPLEMENTED;
}

} // namespace

HostedModule::HostedModule(const ModuleFunctions& functions, std::wstring name)
    : functions_(functions), name_(std::move(name))
{}

HostedModule::HostedModule(const ModuleLibrary& library, std::wstring name)
    : HostedModule(library.functions(), std::move(name))
{}

HostedModule::~HostedModule()
{
    shutDown();
}

MODULE_STATUS HostedModule::launch(Initialization how)
{
    if (const MODULE_STATUS status = create())
        return status;
    if (const MODULE_STATUS status = initialize(how))
        return status;
    return start();
}

MODULE_STATUS HostedModule::shutDown()
{
    const MODULE_STATUS results[] = {
        started_ ? stop() : MODULE_STATUS_SUCCESS,
        initialized_ ? uninitialize() : MODULE_STATUS_SUCCESS,
        handle_ ? destroy() : MODULE_STATUS_SUCCESS,
    };
    for (const MODULE_STATUS status : results) {
        if (status != MODULE_STATUS_SUCCESS)
            return status;
    }
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS HostedModule::create()
{
    return handle_ ? MODULE_STATUS_DUPLICATE_MODULE : functions_.NewModule(&handle_, name_.c_str());
}

template <typename Entry, typename... Bus>
MODULE_STATUS HostedModule::initializeThrough(Entry entry, const Properties& properties, Bus... bus)
{
    std::vector<const wchar_t*> keys;
    std::vector<const wchar_t*> values;
    for (const auto& [key, value] : properties) {
        keys.push_back(key.c_str());
        values.push_back(value.c_str());
    }

    const MODULE_STATUS status = entry(handle_, name_.c_str(), name_.c_str(), static_cast<uint32_t>(keys.size()),
                                       keys.data(), values.data(), this, ManagerCallback, bus...);
    initialized_ = initialized_ || status == MODULE_STATUS_SUCCESS;
    return status;
}

MODULE_STATUS HostedModule::initialize(Initialization how, const Properties& properties)
{
    if (how == Initialization::OwnConnection)
        return initializeThrough(functions_.InitializeModule, properties);

    if (!lent_)
        lent_ = std::make_unique<LentConnection>();
    return initialize(lent_->connection.get(), &lent_->library.functions(), properties);
}

MODULE_STATUS HostedModule::initialize(MessageBusHandle bus, const MessageBusFunctions* busFunctions,
                                       const Properties& properties)
{
    return initializeThrough(functions_.InitializeModuleV2, properties, bus, busFunctions);
}

MODULE_STATUS HostedModule::start()
{
    const MODULE_STATUS status = functions_.StartModule(handle_);
    started_ = started_ || status == MODULE_STATUS_SUCCESS;
    return status;
}

MODULE_STATUS HostedModule::stop()
{
    started_ = false;
    return functions_.StopModule(handle_);
}

MODULE_STATUS HostedModule::uninitialize()
{
    initialized_ = false;
    return functions_.UninitializeModule(handle_);
}

MODULE_STATUS HostedModule::destroy()
{
    started_ = false;
    initialized_ = false;
    const MODULE_STATUS status = functions_.DestroyModule(std::exchange(handle_, nullptr));
    lent_.reset();
    return status;
}

MODULE_STATUS HostedModule::directMessage(const BusMessage& message)
{
    const MessageHeader header = message.sizedHeader();
    return functions_.DirectMessage(handle_, &header, message.name.c_str(), message.sender.c_str(),
                                    message.payload.c_str());
}

MODULE_STATUS HostedModule::directMessage(const std::wstring& name, const std::wstring& payload)
{
    return directMessage(BusMessage{name, payload});
}

} // namespace Standin
