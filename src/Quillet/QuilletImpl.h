// The enrollment module. It sends the client services platform a record when it is asked to and when the subscription
// changes, and announces how that went.
//
// The host owns it. The handlers run on the bus's threads, or on the host's for a direct message, and may overlap: the
// module keeps nothing between messages, so it needs no lock.
#pragma once

#include "framework/module/BaseModule.h"

namespace Quenra {

class QuilletImpl : public BaseModule {
public:
    // A subscription that fails is logged, and does not stop the module.
    MODULE_STATUS initialize() override;
    MODULE_STATUS uninitialize() override;

    MODULE_STATUS handleTaviEnrollmentMessage(const std::shared_ptr<Message>& message);
    MODULE_STATUS handleSubscriptionUpdatedMessage(const std::shared_ptr<Message>& message);

    // The module announces and never replies, so `answered` is always empty.
    MODULE_STATUS publishMessage(const std::wstring& name, const std::wstring& payload,
                                 const std::shared_ptr<Message>& answered);

private:
    static int _performSubscriptionUpdateReceived(const std::wstring& payload);
    void announce(bool enrolled);
};

} // namespace Quenra
