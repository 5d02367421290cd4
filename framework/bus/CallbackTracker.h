// Knows whether any callback of a MessageBusClient is running, so that their owner is not destroyed under them. The bus
// library cannot be relied on for that: it need not wait in unsubscribe, and cannot for a callback that removes itself.
#pragma once

#include "foundation/win/ConditionVariable.h"
#include "foundation/win/ScopeExit.h"
#include "framework/contract/StatusCodes.h"

namespace Quenra {

class CallbackTracker {
public:
    // The callback's status. Once the tracker is closed, MODULE_STATUS_INVALID_STATE in place of a call.
    template <typename Callback>
    MODULE_STATUS run(const Callback& callback)
    {
        if (!enter())
            return MODULE_STATUS_INVALID_STATE;
        const Faltrix::ScopeExit leaving([this] { leave(); });
        return callback();
    }

    // Closes only once nothing runs, because a running callback may be waiting for another, such as a reply handler.
    void closeWhenIdle() noexcept;

private:
    bool enter() noexcept;
    void leave() noexcept;

    Faltrix::SlimLock lock_;
    Faltrix::ConditionVariable idle_;
    unsigned running_ = 0;
    bool closing_ = false;
    bool closed_ = false;
};

} // namespace Quenra
