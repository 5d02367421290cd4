// What the stand-in Tarnel.dll offers the stand-in host beyond the bus contract, through its export GetTarnelControl.
//
// A module's calls can be made to fail with Standin::Faults, under the names "Tarnel::CreateObject", "Tarnel::open",
// "Tarnel::close", "Tarnel::publish", "Tarnel::request", "Tarnel::subscribe" and "Tarnel::subscribeFilter". The Ex
// entries are the same functions as the plain ones.
#pragma once

#include "framework/contract/LibraryExports.h"
#include "framework/contract/MessageBusFunctions.h"

namespace Standin {

// Only a module's connection is observed and has its calls fail.
enum class ConnectionUser { Module, Host };

struct BusCounts {
    size_t connections;
    size_t subscriptions;
    size_t pendingRequests;
};

struct TarnelControl {
    const MessageBusFunctions* functions;

    MODULE_STATUS (*open)(MessageBusHandle* bus, ConnectionUser user);

    // Publishes and waits for the subscribers. Gives the first failure that a callback returned,
    // MODULE_STATUS_NO_SUBSCRIBERS when none ran, or MODULE_STATUS_TIMEOUT.
    MODULE_STATUS(*deliver)
    (MessageBusHandle bus, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
     const wchar_t* payload, int64_t timeoutMilliseconds);

    bool (*waitUntilIdle)(int64_t timeoutMilliseconds);

    // The observer, or null for none, sees each message of a module on the thread that sends it. The bus is locked
    // meanwhile, so the observer must not call it.
    void (*setObserver)(void* context, OnMessageFunction observer);

    // What the modules' connections hold.
    BusCounts (*count)();
};

using GetTarnelControlFunction = const TarnelControl* (*)();

} // namespace Standin
