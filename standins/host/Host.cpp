#include "standins/host/Host.h"

#include "framework/status/ExceptionBarrier.h"
#include "standins/common/Faults.h"

#include <iterator>
#include <mutex>

namespace Standin {

Host::Host()
{
    setRecording(true);
}

Host::~Host()
{
    setRecording(false);
}

std::vector<BusMessage> Host::published() const
{
    const std::scoped_lock lock(recordLock_);
    return record_;
}

std::vector<BusMessage> Host::published(const std::wstring& name) const
{
    const std::scoped_lock lock(recordLock_);
    return named(name);
}

std::optional<BusMessage> Host::waitFor(const std::wstring& name, size_t count, std::chrono::milliseconds timeout) const
{
    const std::scoped_lock lock(recordLock_);
    if (!recorded_.waitFor(recordLock_, timeout, [&] { return named(name).size() >= count; }))
        return std::nullopt;
    return named(name).at(count - 1);
}

void Host::clearPublished()
{
    const std::scoped_lock lock(recordLock_);
    record_ = std::vector<BusMessage>();
}

void Host::setRecording(bool on)
{
    library().control().setObserver(this, on ? record : nullptr);
}

MODULE_STATUS Host::record(void* host, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                           const wchar_t* payload)
{
    const OwnWork ownWork;
    Host& self = *static_cast<Host*>(host);
    const std::scoped_lock lock(self.recordLock_);
    self.recorded_.notifyAll();
    return Quenra::exceptionBarrier([&] { self.record_.push_back({name, payload, sender, *header}); });
}

std::vector<BusMessage> Host::named(const std::wstring& name) const
{
    std::vector<BusMessage> result;
    std::ranges::copy_if(record_, std::back_inserter(result),
                         [&](const BusMessage& each) { return each.name == name; });
    return result;
}

} // namespace Standin
