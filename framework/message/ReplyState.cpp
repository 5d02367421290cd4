#include "framework/message/ReplyState.h"

#include <mutex>

namespace Quenra {

void ReplyState::complete(MODULE_STATUS status, std::shared_ptr<Message> message) noexcept
{
    const std::scoped_lock lock(lock_);
    if (status == MODULE_STATUS_SUCCESS && message)
        outcome_ = {REPLY_STATUS_SUCCESS, std::move(message)};
    else
        outcome_.status = status == MODULE_STATUS_TIMEOUT ? REPLY_STATUS_TIMEOUT : REPLY_STATUS_DATA_ERROR;
    completed_.notifyAll();
}

ReplyState::Outcome ReplyState::waitFor(std::chrono::milliseconds timeout) noexcept
{
    const std::scoped_lock lock(lock_);
    completed_.waitFor(lock_, timeout, [this] { return outcome_.status != REPLY_STATUS_PENDING; });
    return outcome_;
}

} // namespace Quenra
