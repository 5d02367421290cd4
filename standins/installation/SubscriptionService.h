// The stand-in for the suite's subscription service. While it lives it answers each RefreshSubscriptionState with a
// SubscriptionState, and carries out each ChangeSubscriptionState: it gives the named products the new culture in the
// database and then publishes a SubscriptionUpdated with "applang", "lcid", "domain", "lang" and "ocsku". A change that
// it cannot read is ignored.
//
// It works on a thread of the bus, so the database must outlive it. Link standin_installation.
#pragma once

#include "standins/host/BusConnection.h"
#include "standins/subscription/SubscriptionManager.h"

namespace Standin {

inline constexpr wchar_t kSubscriptionServiceSender[] = L"SubscriptionService";

class SubscriptionService {
public:
    explicit SubscriptionService(SubscriptionManager& database);

private:
    void applyChange(const std::wstring& payload);
    void publish(const wchar_t* name, const std::wstring& payload);

    SubscriptionManager& database_;
    BusConnection bus_;
};

} // namespace Standin
