#include "framework/bus/MessageBusLib.h"

#include "foundation/logging/Log.h"
#include "framework/bus/MessageBusShimImpl.h"
#include "framework/contract/LibraryExports.h"
#include "framework/dll/SharedLibrary.h"
#include "framework/performance/PerfTimer.h"
#include "framework/status/ExceptionBarrier.h"
#include "framework/status/ModuleException.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"MessageBusLib";

LibraryDescriptor busLibrary()
{
    return {L"Tarnel.dll", {L"$(App.Folder)", L"$(Hubwerk.InstallDir)"}};
}

} // namespace

MessageBusLib::MessageBusLib(std::shared_ptr<SharedLibrary> library, std::shared_ptr<MessageBusShim> inner)
{
    constexpr const wchar_t* kFunction = L"Quenra::MessageBusLib::MessageBusLib";
    const internal::PerfTimer timer(L"MessageBusLib::MessageBusLib");

    library_ = library ? std::move(library) : std::make_shared<SharedLibrary>(busLibrary());
    const auto* const functions =
        static_cast<const MessageBusFunctions*>(library_->getFunctions()->createObject(LIBRARY_VERSION_NUMBER));
    if (!functions) {
        LOG(LOG_ERROR, kFunction, L"Failed to get message bus functions object. Throwing ModuleException.");
        throw ModuleException("Failed to get message bus functions object");
    }

    MessageBusHandle handle = nullptr;
    if (const MODULE_STATUS status = functions->open(&handle)) {
        LOG(LOG_ERROR, kFunction, L"Failed to get message bus handle. Error code: %ls(%lu). Throwing ModuleException.",
            moduleStatusToString(status), status);
        throw ModuleException("Failed to get message bus handle");
    }
    connection_ = {handle, Closer{functions}};

    inner_ = inner ? std::move(inner) : std::make_shared<MessageBusShimImpl>(handle, functions);
}

void MessageBusLib::Closer::operator()(MessageBusHandle handle) const noexcept
{
    if (const MODULE_STATUS status = exceptionBarrier([&] { return functions->close(handle); })) {
        LOG(LOG_WARNING, L"Quenra::MessageBusLib::~MessageBusLib",
            L"Failed to release message bus. Error code %ls(%lu).", moduleStatusToString(status), status);
    }
}

MODULE_STATUS MessageBusLib::publish(const std::shared_ptr<Message>& message, bool extended)
{
    return inner_->publish(message, extended);
}

MODULE_STATUS MessageBusLib::request(const std::shared_ptr<Message>& message, uint64_t replyIndex,
                                     ReplyCallback* context, const std::chrono::milliseconds& timeout, bool extended)
{
    return inner_->request(message, replyIndex, context, timeout, extended);
}

void MessageBusLib::releaseReplyHandler()
{
    inner_->releaseReplyHandler();
}

uint32_t MessageBusLib::subscribe(const std::wstring& messageName, MessageCallback* context)
{
    return inner_->subscribe(messageName, context);
}

uint32_t MessageBusLib::subscribeFilter(const std::wstring& nameRegex, MessageCallback* context)
{
    return inner_->subscribeFilter(nameRegex, context);
}

void MessageBusLib::unsubscribe(uint32_t subscriptionId)
{
    inner_->unsubscribe(subscriptionId);
}

} // namespace Quenra
