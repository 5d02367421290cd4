#include "Quillet/QuilletImpl.h"

#include "DataGatherer/JSONUtilities.h"
#include "DataGatherer/RecordKeys.h"
#include "Quillet/TaviEnrollmentLauncher.h"
#include "foundation/logging/Log.h"
#include "foundation/text/ProductKey.h"
#include "suite/messages/SuiteMessages.h"

namespace Quenra {
namespace {

using namespace Quillet::ContextRetrievalUtilities;

constexpr wchar_t kLogSource[] = L"QuilletImpl";

constexpr wchar_t kSuccessPayload[] = LR"({"TaviEnrollment":"Success"})";
constexpr wchar_t kFailurePayload[] = LR"({"TaviEnrollment":"Failure"})";

constexpr int kUnreadableUpdate = 1800;
constexpr int kNothingRelevant = 1801;

constexpr struct {
    const wchar_t* name;
    MODULE_STATUS (QuilletImpl::*handler)(const std::shared_ptr<Message>&);
    Faltrix::FormatFor<MODULE_STATUS> subscribeFailed;
    Faltrix::FormatFor<MODULE_STATUS> unsubscribeFailed;
} kSubscriptions[] = {
    {SuiteMessages::kEnroll, &QuilletImpl::handleTaviEnrollmentMessage,
     L"Failed to subscribe to Core.TaviEnrollment.Enroll. Error: 0x%08X",
     L"Unsubscribe failed. Name: Core.TaviEnrollment.Enroll, Error: 0x%08X"},
    {SuiteMessages::kSubscriptionUpdated, &QuilletImpl::handleSubscriptionUpdatedMessage,
     L"Failed to subscribe to Core.Subscription.SubscriptionUpdated. Error: 0x%08X",
     L"Unsubscribe failed. Name: Core.Subscription.SubscriptionUpdated, Error: 0x%08X"},
};

// Only the names count: the values are gathered afresh from their sources.
std::vector<std::wstring> _collectSubscriptionChanges(const Quillet::FlatMap& update)
{
    std::vector<std::wstring> names;
    for (const Quillet::SubscriptionKey& key : Quillet::kSubscriptionKeys) {
        if (const auto member = update.find(key.property); member != update.end() && !member->second.empty())
            names.emplace_back(key.property);
    }
    return names;
}

} // namespace

MODULE_STATUS QuilletImpl::initialize()
{
    constexpr wchar_t kFunction[] = L"Quenra::QuilletImpl::initialize";

    LOG(LOG_NORMAL, kFunction, L"Initializing Tavi Enrollment Module");
    for (const auto& subscription : kSubscriptions) {
        if (const MODULE_STATUS status = subscribe(subscription.name, std::bind_front(subscription.handler, this)))
            LOG(LOG_ERROR, kFunction, subscription.subscribeFailed, status);
    }
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS QuilletImpl::uninitialize()
{
    constexpr wchar_t kFunction[] = L"Quenra::QuilletImpl::uninitialize";

    LOG(LOG_NORMAL, kFunction, L"Uninitializing Tavi Enrollment module");
    MODULE_STATUS lastFailure = MODULE_STATUS_SUCCESS;
    for (const auto& subscription : kSubscriptions) {
        if (const MODULE_STATUS status = unsubscribe(subscription.name)) {
            LOG(LOG_ERROR, kFunction, subscription.unsubscribeFailed, status);
            lastFailure = status;
        }
    }
    return lastFailure;
}

MODULE_STATUS QuilletImpl::handleTaviEnrollmentMessage(const std::shared_ptr<Message>& message)
{
    constexpr wchar_t kFunction[] = L"Quenra::QuilletImpl::handleTaviEnrollmentMessage";

    const std::wstring& payload = message->getPayload();
    const int result = payload.empty() ? GatherAndSendContextData(GetAllContextKeys()) : SendContextData(payload);
    if (result != 0 && payload.empty())
        LOG(LOG_ERROR, kFunction, L"Failed to Execute GatherAndSendContextData with result %d", result);
    else if (result != 0)
        LOG(LOG_ERROR, kFunction, L"Failed to Execute SendContextData with result %d", result);
    announce(result == 0);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS QuilletImpl::handleSubscriptionUpdatedMessage(const std::shared_ptr<Message>& message)
{
    constexpr wchar_t kFunction[] = L"Quenra::QuilletImpl::handleSubscriptionUpdatedMessage";

    LOG(LOG_NORMAL, kFunction, L"Message SubscriptionUpdated Received. Processing");
    if (message->getPayload().empty()) {
        LOG(LOG_NORMAL, kFunction,
            L"Empty payload in subscription updated message, no need to execute context retreival.");
        return MODULE_STATUS_SUCCESS;
    }

    const int result = _performSubscriptionUpdateReceived(message->getPayload());
    const bool succeeded = result == 0 || result == kNothingRelevant;
    if (!succeeded)
        LOG(LOG_ERROR, kFunction, L"Failed to execute Subscription Update.");
    announce(succeeded);
    return succeeded ? MODULE_STATUS_SUCCESS : MODULE_STATUS_UNSUCCESSFUL;
}

int QuilletImpl::_performSubscriptionUpdateReceived(const std::wstring& payload)
{
    constexpr wchar_t kFunction[] = L"Quenra::QuilletImpl::_performSubscriptionUpdateReceived";

    LOG(LOG_NORMAL, kFunction, L"Data received. %s", Faltrix::BlankProductKey(payload));
    Quillet::FlatMap update;
    if (!Quillet::ParsePlaneJsonToMap(payload, update)) {
        LOG(LOG_ERROR, kFunction, L"failed to parse json to map.");
        return kUnreadableUpdate;
    }

    const std::vector<std::wstring> changed = _collectSubscriptionChanges(update);
    if (changed.empty()) {
        LOG(LOG_NORMAL, kFunction,
            L"The required data from latest changes in QvSubDB is empty, we will not need to send new data context store.");
        return kNothingRelevant;
    }

    const int result = GatherAndSendContextData(ToContextKeys(changed));
    if (result != 0)
        LOG(LOG_ERROR, kFunction, L"Failed to gather send context data, error is: %d", result);
    return result;
}

void QuilletImpl::announce(bool enrolled)
{
    publishMessage(SuiteMessages::kEnrolled, enrolled ? kSuccessPayload : kFailurePayload, nullptr);
}

MODULE_STATUS QuilletImpl::publishMessage(const std::wstring& name, const std::wstring& payload,
                                          const std::shared_ptr<Message>&)
{
    const MODULE_STATUS status = publish(createMessage(name, getModuleName(), payload));
    if (status != MODULE_STATUS_SUCCESS)
        LOG(LOG_ERROR, L"Quenra::QuilletImpl::publishMessage", L"failed to publish: %s", name);
    return status;
}

} // namespace Quenra
