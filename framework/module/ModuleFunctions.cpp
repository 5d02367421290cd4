// The module's side of framework/contract/ModuleFunctions.h: the exports, the table and its eight functions.
#include "framework/contract/ModuleFunctions.h"

#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "framework/bus/MessageBusClient.h"
#include "framework/bus/MessageBusShimImpl.h"
#include "framework/module/BaseModule.h"
#include "framework/module/ModuleFactory.h"
#include "framework/status/ExceptionBarrier.h"

struct ModuleHandle {
    struct Deleter {
        void operator()(Quenra::Module* module) const noexcept
        {
            if (auto* const base = dynamic_cast<Quenra::BaseModule*>(module))
                base->endCallbacks();
            Quenra::exceptionBarrier([&] { Quenra::destroyModule(module); });
        }
    };

    std::unique_ptr<Quenra::Module, Deleter> module;
};

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"ModuleFunctions";

// What the host passes to both kinds of initialisation.
struct HostArguments {
    const wchar_t* moduleName;
    const wchar_t* secondName;
    uint32_t count;
    const wchar_t* const* keys;
    const wchar_t* const* values;
    void* managerContext;
    ModuleManagerCallback managerCallback;

    bool areComplete() const
    {
        for (uint32_t index = 0; index < count; ++index) {
            if (!keys || !values || !keys[index] || !values[index])
                return false;
        }
        return moduleName && secondName;
    }

    // A key that comes again keeps its first value.
    ModuleProperties properties() const
    {
        ModuleProperties result;
        for (uint32_t index = 0; index < count; ++index)
            result.emplace(keys[index], values[index]);
        return result;
    }
};

MODULE_STATUS refuseHandle(const wchar_t* function) noexcept
{
    LOG(LOG_ERROR, function, L"Invalid handle.");
    return MODULE_STATUS_INVALID_PARAMETER;
}

template <typename Body>
MODULE_STATUS withModule(const wchar_t* function, ModuleHandle* handle, const Body& body) noexcept
{
    if (!handle || !handle->module)
        return refuseHandle(function);
    return exceptionBarrier([&] { return std::invoke(body, *handle->module); });
}

template <typename MakeBus>
MODULE_STATUS initializeModule(const wchar_t* function, ModuleHandle* handle, const HostArguments& host,
                               const MakeBus& makeBus) noexcept
{
    return withModule(function, handle, [&](Module& module) {
        if (!host.areComplete())
            return MODULE_STATUS_INVALID_PARAMETER;

        if (auto* const base = dynamic_cast<BaseModule*>(&module)) {
            const ModuleProperties properties = host.properties();
            auto manager = std::make_shared<internal::ModuleManagerShim>(host.managerContext, host.managerCallback);
            if (const MODULE_STATUS status =
                    base->baseInitialize(host.moduleName, host.secondName, properties, std::move(manager), makeBus())) {
                LOG(LOG_ERROR, function, L"Failed to initialize base module. Error code %lu.", status);
                return status;
            }
        }
        return module.initialize();
    });
}

MODULE_STATUS NewModule(ModuleHandle** handle, const wchar_t* moduleName) noexcept
{
    if (!handle) {
        LOG(LOG_ERROR, L"NewModule", L"Invalid handle address.");
        return MODULE_STATUS_INVALID_PARAMETER;
    }

    return exceptionBarrier([&] {
        if (!Faltrix::IsNullOrEmpty(moduleName))
            ETWLogging::SetLoggingIdentity(nullptr, moduleName, nullptr, nullptr, 0);

        // The handle comes first, so that nothing can fail while the module has no owner.
        auto owner = std::make_unique<ModuleHandle>();
        Module* module = nullptr;
        if (const MODULE_STATUS status = createModule(&module))
            return status;
        owner->module.reset(module);
        *handle = owner.release();
        return MODULE_STATUS_SUCCESS;
    });
}

MODULE_STATUS DestroyModule(ModuleHandle* handle) noexcept
{
    const std::unique_ptr<ModuleHandle> owner(handle);
    return owner ? MODULE_STATUS_SUCCESS : refuseHandle(L"DestroyModule");
}

MODULE_STATUS InitializeModule(ModuleHandle* handle, const wchar_t* moduleName, const wchar_t* secondName,
                               uint32_t count, const wchar_t* const* keys, const wchar_t* const* values,
                               void* managerContext, ModuleManagerCallback managerCallback) noexcept
{
    const HostArguments host{moduleName, secondName, count, keys, values, managerContext, managerCallback};
    return initializeModule(L"InitializeModule", handle, host, [] { return std::make_shared<MessageBusClient>(); });
}

MODULE_STATUS InitializeModuleV2(ModuleHandle* handle, const wchar_t* moduleName, const wchar_t* secondName,
                                 uint32_t count, const wchar_t* const* keys, const wchar_t* const* values,
                                 void* managerContext, ModuleManagerCallback managerCallback, MessageBusHandle bus,
                                 const MessageBusFunctions* busFunctions) noexcept
{
    const HostArguments host{moduleName, secondName, count, keys, values, managerContext, managerCallback};
    return initializeModule(L"InitializeModuleV2", handle, host, [&] {
        return std::make_shared<MessageBusClient>(std::make_shared<MessageBusShimImpl>(bus, busFunctions));
    });
}

MODULE_STATUS StartModule(ModuleHandle* handle) noexcept
{
    return withModule(L"StartModule", handle, &Module::start);
}

MODULE_STATUS StopModule(ModuleHandle* handle) noexcept
{
    return withModule(L"StopModule", handle, &Module::stop);
}

MODULE_STATUS UninitializeModule(ModuleHandle* handle) noexcept
{
    return withModule(L"UninitializeModule", handle, &Module::uninitialize);
}

MODULE_STATUS DirectMessage(ModuleHandle* handle, const MessageHeader* header, const wchar_t* name,
                            const wchar_t* sender, const wchar_t* payload) noexcept
{
    return withModule(L"DirectMessage", handle, [&](Module& module) {
        if (!name || !sender || !payload)
            return MODULE_STATUS_INVALID_PARAMETER;
        auto message = createIncomingMessage(header, name, sender, payload);
        if (!message)
            return MODULE_STATUS_UNKNOWN_EXCEPTION;

        auto* const base = dynamic_cast<BaseModule*>(&module);
        return base ? base->directMessage(std::move(message)) : MODULE_STATUS_SUCCESS;
    });
}

constexpr ModuleFunctions kModuleFunctions = {
    .NewModule = NewModule,
    .DestroyModule = DestroyModule,
    .InitializeModule = InitializeModule,
    .StartModule = StartModule,
    .StopModule = StopModule,
    .UninitializeModule = UninitializeModule,
    .DirectMessage = DirectMessage,
    .InitializeModuleV2 = InitializeModuleV2,
};

} // namespace
} // namespace Quenra

const void* CreateObject(uint32_t /*version*/)
{
    return &Quenra::kModuleFunctions;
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
