// The worker thread: it waits for the subscription module, then makes a pass at every interval.
#include "Torvik/TorvikImpl.h"
#include "Torvik/TorvikLog.h"
#include "suite/messages/SuiteMessages.h"
#include "suite/subdb/SubscriptionInfo.h"

namespace Quenra {
namespace {

constexpr wchar_t kWorker[] = L"Quenra::TorvikImpl::lookUpWorker";

constexpr int kStartUpAttempts = 10;

// An exception that left the thread would end the host's process.
template <typename Step>
void logAnyException(const wchar_t* stepName, const Step& step) noexcept
{
    try {
        step();
    } catch (const std::exception& error) {
        LOG(LOG_ERROR, kWorker, L"%s failed with an exception: %hs", stepName, error.what());
    } catch (...) {
        LOG(LOG_ERROR, kWorker, L"%s failed with an unknown exception", stepName);
    }
}

} // namespace

void TorvikImpl::lookUpWorker() noexcept
{
    logAnyException(L"the start-up wait", [this] { waitForSubscriptionModule(); });

    // A stop from when a pass's ticket is taken ends the pass's request. The first pass takes its own, so that a stop
    // that came while the worker was starting up leaves it that pass.
    std::optional<HttpStop::Ticket> ticket;
    for (;;) {
        bool registered = false;
        logAnyException(L"the lookup pass", [&] {
            if (!ticket)
                ticket.emplace(lookUpsUnderWay_.Begin());
            registered = isRegistered();
            if (registered)
                return;
            const auto change = getCultureFromBackEnd(*ticket);
            if (change && publishCultureChange(*change))
                LOG(LOG_INFORMATION, kWorker, L"LookUp change published ...");
        });
        if (registered)
            return;

        // Each later pass has it taken before the wait, as a stop may come just after the wait has found no stop.
        ticket.reset();
        logAnyException(L"the next pass's ticket", [&] { ticket.emplace(lookUpsUnderWay_.Begin()); });
        LOG(LOG_INFORMATION, kWorker, L"waiting %d sec for the next lookup retry", lookUpInterval_);
        if (stopRequested_.waitFor(std::chrono::seconds(lookUpInterval_))) {
            LOG(LOG_INFORMATION, kWorker, L"timeout thread exiting ...");
            return;
        }
        LOG(LOG_INFORMATION, kWorker, L"another lookup try ...");
    }
}

bool TorvikImpl::waitForSubscriptionModule()
{
    constexpr wchar_t kFunction[] = L"Quenra::TorvikImpl::waitForSubscriptionModule";

    for (int attempt = 0; attempt < kStartUpAttempts; ++attempt) {
        if (!publishMessage(SuiteMessages::kRefreshSubscriptionState, {}, kFunction))
            return false;

        LOG(LOG_INFORMATION, kFunction, L"waiting for %s", SuiteMessages::kSubscriptionState);
        if (subscriptionStateReceived_.waitFor(startUpWait_)) {
            LOG(LOG_INFORMATION, kFunction, L"received %s message", SuiteMessages::kSubscriptionState);
            return true;
        }
        LOG(LOG_INFORMATION, kFunction, L"failed to wait for %s", SuiteMessages::kSubscriptionState);
    }
    return true;
}

bool TorvikImpl::isRegistered()
{
    SimpleSubDBInterface::CSubscriptionInfo subscription;
    if (FAILED(subscription.Load())) {
        LOG(LOG_WARNING, L"Quenra::TorvikImpl::isRegistered",
            L"Failed SubscriptionInfo.Load() - Subscription data is incomplete");
        return false;
    }
    return subscription.registered;
}

} // namespace Quenra
