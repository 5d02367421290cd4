// The module's life cycle and its message handlers.
#include "Torvik/TorvikImpl.h"

#include "Torvik/RegistryValues.h"
#include "Torvik/TorvikLog.h"
#include "Torvik/json2cpp/Json2CppUtils.h"
#include "foundation/text/ProductKey.h"
#include "framework/message/Message.h"
#include "suite/http/QvHttpSendRequest.h"
#include "suite/messages/SuiteMessages.h"
#include "suite/partner/QvKVXPartnerCustomization.h"
#include "suite/registry/SuiteKeys.h"

#include <algorithm>

namespace Quenra {
namespace {

constexpr wchar_t kInitialize[] = L"Quenra::TorvikImpl::initialize";

constexpr struct {
    const wchar_t* name;
    std::wstring CultureChange::*value;
    Faltrix::FormatFor<std::wstring> missing;
} kChangeMembers[] = {
    {L"culture", &CultureChange::culture, L"no culture in %s"},
    {L"lcid", &CultureChange::lcid, L"no lcid in %s"},
    {L"domain", &CultureChange::domain, L"no domain in %s"},
    {L"lang", &CultureChange::lang, L"no lang in %s"},
    {L"sku", &CultureChange::sku, L"no sku in %s"},
};

} // namespace

bool canBeRecorded(const CultureChange& change, const wchar_t* function)
{
    return std::ranges::all_of(
        kChangeMembers, [&](const auto& member) { return canBeReadBack(function, member.name, change.*member.value); });
}

TorvikImpl::TorvikImpl(std::shared_ptr<Faltrix::IOCContainer> container, std::chrono::milliseconds startUpWait)
    : BaseModule(std::move(container)), startUpWait_(startUpWait)
{}

TorvikImpl::~TorvikImpl()
{
    stopWorker();
    QvHttpCloseCachedSessions();
}

MODULE_STATUS TorvikImpl::baseInitialize(const std::wstring& moduleName, const std::wstring& secondName,
                                         const ModuleProperties& properties,
                                         std::shared_ptr<internal::ModuleManagerShim> manager,
                                         std::shared_ptr<MessageBus> bus)
{
    // The worker reads the name and the bus without a lock.
    if (workerThread_.joinable())
        return MODULE_STATUS_SUCCESS;
    return BaseModule::baseInitialize(moduleName, secondName, properties, std::move(manager), std::move(bus));
}

MODULE_STATUS TorvikImpl::initialize()
{
    LOG(LOG_NORMAL, kInitialize, L"Initializing module");
    if (workerThread_.joinable())
        return MODULE_STATUS_SUCCESS;
    if (!subscribeHandlers())
        return MODULE_STATUS_UNSUCCESSFUL;

    if (hasRegValue(SuiteKeys::kProduct, kCultureLookUpValue)) {
        LOG(LOG_INFORMATION, kInitialize, L"Culture look up already performed");
        return MODULE_STATUS_SUCCESS;
    }

    QvKVXPartnerCustomization partner;
    partner.Initialize();
    if (partner.GetDisableCultureLookUp()) {
        LOG(LOG_INFORMATION, kInitialize, L"culture lookup is disabled by the partner");
        return MODULE_STATUS_SUCCESS;
    }
    if (const std::optional<DWORD> seconds = partner.GetCultureLookUpTimeout())
        lookUpInterval_ = static_cast<int32_t>(std::min<DWORD>(*seconds, INT32_MAX));
    else
        LOG(LOG_INFORMATION, kInitialize, L"can't read CultureLookUpTimeout parameter using default %d",
            lookUpInterval_);

    stopRequested_.clear();
    workerThread_.start<&TorvikImpl::lookUpWorker>(*this);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS TorvikImpl::uninitialize()
{
    stopWorker();
    return MODULE_STATUS_SUCCESS;
}

void TorvikImpl::endCallbacks() noexcept
{
    lookUpsOnRequest_.Close();
    BaseModule::endCallbacks();
}

bool TorvikImpl::subscribeHandlers()
{
    static constexpr struct {
        const wchar_t* name;
        decltype(&TorvikImpl::handleCultureChange) handler;
        Faltrix::FormatFor<MODULE_STATUS> failed;
    } kHandlers[] = {
        {SuiteMessages::kCultureChange, &TorvikImpl::handleCultureChange,
         L"BaseModule::subscribe KVX.Culture.Change failed. Error: 0x%08X"},
        {SuiteMessages::kCultureLookUp, &TorvikImpl::handleCultureLookUp,
         L"BaseModule::subscribe KVX.Culture.LookUp failed. Error: 0x%08X"},
        {SuiteMessages::kSubscriptionState, &TorvikImpl::handleSubscriptionState,
         L"BaseModule::subscribe Core.Subscription.SubscriptionState failed. Error: 0x%08X"},
    };

    for (const auto& [name, handler, failed] : kHandlers) {
        if (const MODULE_STATUS status = subscribe(name, std::bind_front(handler, this))) {
            LOG(LOG_ERROR, kInitialize, failed, status);
            return false;
        }
    }
    return true;
}

void TorvikImpl::stopWorker() noexcept
{
    // First, so that a worker which this lets out of its start-up wait takes a ticket of its own for its pass.
    lookUpsUnderWay_.Stop();
    lookUpsOnRequest_.Stop();
    subscriptionStateReceived_.set();
    stopRequested_.set();
    workerThread_.join();
}

MODULE_STATUS TorvikImpl::handleCultureChange(const std::shared_ptr<Message>& message)
{
    constexpr wchar_t kFunction[] = L"Quenra::TorvikImpl::handleCultureChange";

    const std::wstring& payload = message->getPayload();
    Json::Document root;
    if (!Json::parse(payload, root) || !root.IsObject()) {
        LOG(LOG_ERROR, kFunction, L"failed to parse %s", Faltrix::BlankProductKey(payload));
        return MODULE_STATUS_UNSUCCESSFUL;
    }

    CultureChange change;
    for (const auto& [name, value, missing] : kChangeMembers) {
        if (!Json2CppUtils::fromJsonMember(root, name, change.*value)) {
            LOG(LOG_NORMAL, kFunction, missing, Faltrix::BlankProductKey(payload));
            return MODULE_STATUS_SUCCESS;
        }
    }
    // Like one that lacks a value, a change that could not be recorded whole is not passed on.
    if (!canBeRecorded(change, kFunction))
        return MODULE_STATUS_SUCCESS;
    return publishCultureChange(change) ? MODULE_STATUS_SUCCESS : MODULE_STATUS_UNSUCCESSFUL;
}

MODULE_STATUS TorvikImpl::handleCultureLookUp(const std::shared_ptr<Message>& /*message*/)
{
    const std::optional<CultureChange> change = getCultureFromBackEnd(lookUpsOnRequest_.Begin());
    if (!change) {
        LOG(LOG_ERROR, L"Quenra::TorvikImpl::handleCultureLookUp", L"getCultureFromBackEnd failed");
        return MODULE_STATUS_UNSUCCESSFUL;
    }
    return publishCultureChange(*change) ? MODULE_STATUS_SUCCESS : MODULE_STATUS_UNSUCCESSFUL;
}

MODULE_STATUS TorvikImpl::handleSubscriptionState(const std::shared_ptr<Message>& /*message*/)
{
    subscriptionStateReceived_.set();
    LOG(LOG_INFORMATION, L"Quenra::TorvikImpl::handleSubscriptionState", L"received message %s",
        SuiteMessages::kSubscriptionState);
    return MODULE_STATUS_SUCCESS;
}

bool TorvikImpl::publishMessage(const wchar_t* name, const std::wstring& payload, const wchar_t* function)
{
    const MODULE_STATUS status = publish(createMessage(name, getModuleName(), payload));
    if (status != MODULE_STATUS_SUCCESS)
        LOG(LOG_ERROR, function, L"failed to publish %s message error code:%d", name, status);
    return status == MODULE_STATUS_SUCCESS;
}

} // namespace Quenra
