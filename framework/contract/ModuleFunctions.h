// The contract between the host and a module DLL, whose CreateObject returns the table below.
//
// The host calls, from any of its threads:
//     NewModule, InitializeModule or InitializeModuleV2, StartModule,
//     any number of DirectMessage,
//     StopModule, UninitializeModule, DestroyModule.
// The order is not checked, and DestroyModule is safe after any step.
//
// Strings are NUL-terminated UTF-16 and stay the caller's. A null handle, string or array gives
// MODULE_STATUS_INVALID_PARAMETER unless it is allowed below. No exception leaves a function: it becomes
// MODULE_STATUS_UNKNOWN_EXCEPTION.
#pragma once

#include "framework/contract/LibraryExports.h"
#include "framework/contract/MessageBusFunctions.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModuleHandle ModuleHandle;

typedef uint64_t (*ModuleManagerCallback)(void* context, uint64_t first, uint64_t second, uint64_t third);

typedef struct ModuleFunctions {
    // The name, which may be null, becomes the DLL's logging group. On failure `handle` is not written.
    MODULE_STATUS (*NewModule)(ModuleHandle** handle, const wchar_t* moduleName);

    // Waits for the module's running callbacks, so it must not be called from one of them.
    MODULE_STATUS (*DestroyModule)(ModuleHandle* handle);

    // The module loads the bus library and opens a connection of its own. The arrays may be null when `count` is 0.
    MODULE_STATUS(*InitializeModule)
    (ModuleHandle* handle, const wchar_t* moduleName, const wchar_t* secondName, uint32_t count,
     const wchar_t* const* keys, const wchar_t* const* values, void* managerContext,
     ModuleManagerCallback managerCallback);

    MODULE_STATUS (*StartModule)(ModuleHandle* handle);
    MODULE_STATUS (*StopModule)(ModuleHandle* handle);
    MODULE_STATUS (*UninitializeModule)(ModuleHandle* handle);

    // Runs the module's matching subscriptions on the calling thread. The header may be null, or of the older form.
    MODULE_STATUS(*DirectMessage)
    (ModuleHandle* handle, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
     const wchar_t* payload);

    // The module uses the host's connection, which must stay open until DestroyModule has returned.
    MODULE_STATUS(*InitializeModuleV2)
    (ModuleHandle* handle, const wchar_t* moduleName, const wchar_t* secondName, uint32_t count,
     const wchar_t* const* keys, const wchar_t* const* values, void* managerContext,
     ModuleManagerCallback managerCallback, MessageBusHandle bus, const MessageBusFunctions* busFunctions);
} ModuleFunctions;

#ifdef __cplusplus
}
#endif

static_assert(sizeof(ModuleFunctions) == 64 && offsetof(ModuleFunctions, DestroyModule) == 8 &&
                  offsetof(ModuleFunctions, InitializeModule) == 16 && offsetof(ModuleFunctions, StartModule) == 24 &&
                  offsetof(ModuleFunctions, StopModule) == 32 && offsetof(ModuleFunctions, UninitializeModule) == 40 &&
                  offsetof(ModuleFunctions, DirectMessage) == 48 && offsetof(ModuleFunctions, InitializeModuleV2) == 56,
              "The table's layout is fixed");
