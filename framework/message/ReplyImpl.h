// The Reply that MessageBusClient hands out: one waiter's view of a ReplyState. One thread at a time waits on it or
// reads it; the answer reaches it through the state, from a bus thread.
#pragma once

#include "framework/message/ReplyState.h"

namespace Quenra {

class ReplyImpl : public Reply {
public:
    // With an empty state, every wait gives REPLY_STATUS_DATA_ERROR.
    explicit ReplyImpl(std::shared_ptr<ReplyState> state) noexcept : state_(std::move(state)) {}

    REPLY_STATUS getStatus() const override { return outcome_.status; }
    std::shared_ptr<Message> getReply() const override { return outcome_.message; }
    REPLY_STATUS wait() override;
    REPLY_STATUS waitFor(const std::chrono::milliseconds& timeout) override;

private:
    REPLY_STATUS getReplyMessage(const wchar_t* function, std::chrono::milliseconds timeout);

    ReplyState::Outcome outcome_;
    std::shared_ptr<ReplyState> state_;
};

} // namespace Quenra
