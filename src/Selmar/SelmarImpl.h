// The culture change module. It brings the installed culture in line with the subscription: once when it is started,
// and then after each update of the subscription. The host's module handle owns it.
//
// It has no state and takes no lock, so start (a host thread) and an update (a bus thread) may run at the same time.
#pragma once

#include "Selmar/CultureRecord.h"
#include "framework/module/BaseModule.h"

namespace Quenra {

class SelmarImpl final : public BaseModule {
public:
    using BaseModule::BaseModule;

    MODULE_STATUS initialize() override;
    MODULE_STATUS start() override;

private:
    MODULE_STATUS onSubscriptionUpdated(const Message& message);
    MODULE_STATUS doHandleSubscriptionChanged(const CultureRecord& record);
    void announce(const std::wstring& culture);
};

} // namespace Quenra
