#include "framework/message/ReplyImpl.h"

#include "foundation/logging/Log.h"

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"message\\ReplyImpl";

} // namespace

REPLY_STATUS ReplyImpl::wait()
{
    return getReplyMessage(L"Quenra::ReplyImpl::getReplyMessage", std::chrono::milliseconds::max());
}

REPLY_STATUS ReplyImpl::waitFor(const std::chrono::milliseconds& timeout)
{
    constexpr const wchar_t* kFunction = L"Quenra::ReplyImpl::waitFor";
    const REPLY_STATUS status = getReplyMessage(kFunction, timeout);
    if (status == REPLY_STATUS_PENDING)
        LOG(LOG_WARNING, kFunction, L"Reply waitFor timed out. Returning.");
    return status;
}

REPLY_STATUS ReplyImpl::getReplyMessage(const wchar_t* function, std::chrono::milliseconds timeout)
{
    if (state_) {
        outcome_ = state_->waitFor(timeout);
    } else {
        LOG(LOG_ERROR, function, L"Reply future is in an invalid state. Returning.");
        outcome_.status = REPLY_STATUS_DATA_ERROR;
    }
    return outcome_.status;
}

} // namespace Quenra
