// Where the outcome of a request is left by the thread that learns it, for the threads that wait. The client and the
// Reply share it. It stands in for std::promise, which allocates when it is abandoned and would end the process if
// that failed; nothing here can fail.
#pragma once

#include "foundation/win/ConditionVariable.h"
#include "framework/contract/StatusCodes.h"
#include "framework/message/Reply.h"

namespace Quenra {

class ReplyState {
public:
    struct Outcome {
        REPLY_STATUS status = REPLY_STATUS_PENDING;
        std::shared_ptr<Message> message;
    };

    // Takes the request's end as the bus reports it. Success without a message is a data error.
    void complete(MODULE_STATUS status, std::shared_ptr<Message> message) noexcept;

    // Still pending when the time runs out.
    Outcome waitFor(std::chrono::milliseconds timeout) noexcept;

private:
    Faltrix::SlimLock lock_;
    Faltrix::ConditionVariable completed_;
    Outcome outcome_;
};

} // namespace Quenra
