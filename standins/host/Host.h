// The stand-in for the module host: a connection to the bus that also records what the modules send. There is one at a
// time, and any thread may use it. Link standin_host, which builds Tarnel.dll too. BuiltFile comes from
// standins/machine/Machine.h:
//
//     Standin::Host host;
//     Standin::ModuleLibrary library(Standin::BuiltFile(L"bin\\Selmar.dll"));
//     Standin::HostedModule module(library, L"Selmar");
//     module.launch();
//     host.deliver(L"Core.Subscription.SubscriptionUpdated", payload);
//     host.published(L"PNV.CultureChanged");
#pragma once

#include "foundation/win/ConditionVariable.h"
#include "standins/host/BusConnection.h"
#include "standins/host/HostedModule.h"

#include <vector>

namespace Standin {

class Host : public BusConnection {
public:
    Host();
    ~Host();

    // The publications, replies and requests that the bus took from modules, oldest first. Each is here by the time
    // the module's call returns.
    std::vector<BusMessage> published() const;
    std::vector<BusMessage> published(const std::wstring& name) const;

    // The message of that name that is number `count` in the record, once it is there. Nothing when it does not come.
    std::optional<BusMessage> waitFor(const std::wstring& name, size_t count = 1,
                                      std::chrono::milliseconds timeout = kPatience) const;

    // Frees the record's memory too.
    void clearPublished();
    // Recording is on at first. Turn it off for long runs and leak checks.
    void setRecording(bool on);

private:
    static MODULE_STATUS record(void* host, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                                const wchar_t* payload);
    std::vector<BusMessage> named(const std::wstring& name) const;

    mutable Faltrix::SlimLock recordLock_;
    mutable Faltrix::ConditionVariable recorded_;
    std::vector<BusMessage> record_;
};

} // namespace Standin
