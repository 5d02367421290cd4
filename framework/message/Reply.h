// The outcome of a request, for the one thread that waits for it. It may outlive the client that made the request.
#pragma once

#include "framework/message/Message.h"

#include <chrono>

namespace Quenra {

enum REPLY_STATUS : uint32_t {
    REPLY_STATUS_SUCCESS = 0,
    REPLY_STATUS_PENDING = 1,
    REPLY_STATUS_TIMEOUT = 2,    // the bus gave up on the request
    REPLY_STATUS_DATA_ERROR = 3, // any other failure, the end of the client among them
};

class Reply {
public:
    virtual ~Reply() = default;

    // What the last wait found.
    virtual REPLY_STATUS getStatus() const = 0;
    // Empty unless the status is REPLY_STATUS_SUCCESS.
    virtual std::shared_ptr<Message> getReply() const = 0;
    virtual REPLY_STATUS wait() = 0;
    // When the caller's own time runs out, the status stays REPLY_STATUS_PENDING.
    virtual REPLY_STATUS waitFor(const std::chrono::milliseconds& timeout) = 0;
};

} // namespace Quenra
