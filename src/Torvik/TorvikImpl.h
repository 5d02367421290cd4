// The culture look-up module. It asks the web service which culture and SKU the installation should use, and asks the
// subscription service to move the installed products there: on request, and from a worker that repeats the attempt
// until the product is registered.
//
// The host owns it and calls the life-cycle operations, one at a time. The handlers run on the bus's threads and may
// overlap with the worker; apart from the two flags, they share nothing with it but the registry.
#pragma once

#include "Torvik/WaitableFlag.h"
#include "foundation/win/Thread.h"
#include "framework/module/BaseModule.h"
#include "suite/http/HttpStop.h"

#include <optional>

namespace Quenra {

// Where the installation is to move. Any of the values may be empty.
struct CultureChange {
    std::wstring culture;
    std::wstring lcid;
    std::wstring domain;
    std::wstring lang;
    std::wstring sku;
};

// Whether each value would reach the registry whole: this module records the culture, and the culture change module
// records them all once the subscription service passes the change on. The first value that would not is logged under
// `function`.
bool canBeRecorded(const CultureChange& change, const wchar_t* function);

class TorvikImpl : public BaseModule {
public:
    // `startUpWait` is how long the worker waits, at each attempt, for the subscription module to answer.
    explicit TorvikImpl(std::shared_ptr<Faltrix::IOCContainer> container,
                        std::chrono::milliseconds startUpWait = std::chrono::seconds(60));
    ~TorvikImpl() override;

    // While a worker is held, a second initialisation changes nothing.
    MODULE_STATUS baseInitialize(const std::wstring& moduleName, const std::wstring& secondName,
                                 const ModuleProperties& properties,
                                 std::shared_ptr<internal::ModuleManagerShim> manager,
                                 std::shared_ptr<MessageBus> bus) override;
    MODULE_STATUS initialize() override;

    // Returns at once for a worker that waits between passes, and ends the look-ups under way, the handlers' too. A
    // worker that is starting up makes its first pass first.
    MODULE_STATUS uninitialize() override;

    // DestroyModule waits for the handlers that are running, so it ends their look-ups first, and any that begins
    // afterwards at once.
    void endCallbacks() noexcept override;

private:
    bool subscribeHandlers();
    void stopWorker() noexcept;

    MODULE_STATUS handleCultureChange(const std::shared_ptr<Message>& message);
    MODULE_STATUS handleCultureLookUp(const std::shared_ptr<Message>& message);
    MODULE_STATUS handleSubscriptionState(const std::shared_ptr<Message>& message);

    // Defined in LookUpWorker.cpp.
    void lookUpWorker() noexcept;
    bool waitForSubscriptionModule();
    static bool isRegistered();

    // Defined in BackEndQuery.cpp. Nothing when the look-up is done already, has failed, or asks for no change. The
    // ticket's stop ends the request to the service.
    static std::optional<CultureChange> getCultureFromBackEnd(const HttpStop::Ticket& ticket);

    // Defined in CulturePublication.cpp. True when the change was both published and recorded.
    bool publishCultureChange(const CultureChange& change);

    // A refusal is logged under the name of the calling function.
    bool publishMessage(const wchar_t* name, const std::wstring& payload, const wchar_t* function);

    const std::chrono::milliseconds startUpWait_;
    // In seconds. Written only while there is no worker.
    int32_t lookUpInterval_ = 3600;
    WaitableFlag subscriptionStateReceived_;
    WaitableFlag stopRequested_;
    // Each pass of the worker takes a ticket as it begins.
    HttpStop lookUpsUnderWay_;
    // Each look-up on request does.
    HttpStop lookUpsOnRequest_;
    Faltrix::Thread workerThread_;
};

} // namespace Quenra
