// The three built DLLs in one stand-in host, and the chain of events that starting them sets off. The modules drive the
// chain themselves: this only waits for each step, checks what it left behind and prints it. A step that does not
// happen throws Failure. For the main thread only.
#pragma once

#include "standins/host/Host.h"
#include "standins/installation/InstalledSuite.h"
#include "standins/installation/SubscriptionService.h"

#include <future>

namespace Demo {

class Chain {
public:
    // The suite must outlive the chain. `culture` is what the look-up service will answer.
    Chain(Standin::InstalledSuite& suite, const Standin::LookupCulture& culture);

    // Returns the whole enrollment record of the changed installation.
    std::wstring run();

private:
    struct Module {
        explicit Module(const std::wstring& moduleName);

        std::wstring name;
        Standin::ModuleLibrary library;
        Standin::HostedModule hosted;
    };

    void startModules();
    void followLookUp();
    void followCultureChange();
    void followEnrollments();
    std::wstring askForWholeRecord();
    void stopModules();

    std::future<std::wstring> firstPayloadOf(const wchar_t* name);
    void expectEnrollment(size_t number);
    bool holdsCulture(const wchar_t* key) const;

    Standin::InstalledSuite& suite_;
    Standin::LookupCulture culture_;
    std::wstring code_;

    Standin::Host host_;
    Standin::SubscriptionService service_{suite_.subscriptions};
    // The host records only what modules publish, and these two come from the service.
    std::future<std::wstring> state_ = firstPayloadOf(L"Core.Subscription.SubscriptionState");
    std::future<std::wstring> update_ = firstPayloadOf(L"Core.Subscription.SubscriptionUpdated");
    // Torvik is last, so that the others are listening when its worker begins.
    Module modules_[3] = {Module(L"Quillet"), Module(L"Selmar"), Module(L"Torvik")};
};

} // namespace Demo
