#include "framework/bus/Subscription.h"

#include "framework/bus/NamePattern.h"

namespace Quenra {

Subscription::Subscription(Kind kind, std::wstring text, MessageCallback callback, CallbackTracker& tracker)
    : text_(std::move(text)),
      pattern_(kind == Kind::Pattern ? std::make_unique<NamePattern>(text_) : nullptr),
      callback_(std::move(callback)),
      tracker_(tracker),
      busContext_([this](std::shared_ptr<Message> message) { return deliver(std::move(message)); })
{}

Subscription::~Subscription() = default;

bool Subscription::matches(const std::wstring& name) const
{
    return pattern_ ? pattern_->matches(name) : name == text_;
}

bool Subscription::addTo(MessageBusShim& shim)
{
    id_ = pattern_ ? shim.subscribeFilter(text_, &busContext_) : shim.subscribe(text_, &busContext_);
    return id_ != 0;
}

MODULE_STATUS Subscription::deliver(std::shared_ptr<Message> message)
{
    return tracker_.run([&] {
        const auto keepAlive = shared_from_this();
        return callback_(std::move(message));
    });
}

} // namespace Quenra
