// One subscription of a MessageBusClient, by name or by pattern. The client owns it, and a running delivery shares
// that ownership, so that a callback may end its own subscription.
#pragma once

#include "framework/bus/CallbackTracker.h"
#include "framework/bus/MessageBusShim.h"

namespace Quenra {

class NamePattern;

class Subscription : public std::enable_shared_from_this<Subscription> {
public:
    enum class Kind { Name, Pattern };

    // Throws std::regex_error for a pattern that is no regular expression.
    Subscription(Kind kind, std::wstring text, MessageCallback callback, CallbackTracker& tracker);
    ~Subscription();

    bool isPattern() const noexcept { return pattern_ != nullptr; }
    const std::wstring& text() const noexcept { return text_; }
    bool matches(const std::wstring& name) const;

    // Whether the bus took it. It must then be removed before it is destroyed.
    bool addTo(MessageBusShim& shim);
    void removeFrom(MessageBusShim& shim) const { shim.unsubscribe(id_); }

    MODULE_STATUS deliver(std::shared_ptr<Message> message);

private:
    uint32_t id_ = 0;
    std::wstring text_;
    std::unique_ptr<const NamePattern> pattern_;
    MessageCallback callback_;
    CallbackTracker& tracker_;
    MessageCallback busContext_;
};

} // namespace Quenra
