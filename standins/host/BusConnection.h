// A connection to the stand-in bus for the host's side of a conversation. It installs and loads Tarnel.dll when that is
// not loaded yet. Its calls are never made to fail by Standin::Faults, and Host does not record what it sends.
//
// Any thread may use it. Its handlers run one at a time on a thread of the bus, and end before it is gone: declare it
// after what they use, or unsubscribe.
#pragma once

#include "foundation/win/Locks.h"
#include "standins/host/BusLibrary.h"

#include <chrono>
#include <functional>
#include <list>
#include <optional>
#include <string>

namespace Standin {

inline constexpr wchar_t kHostSender[] = L"Host";

// How long a wait lasts when its caller does not say. Only something that went wrong takes this long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(20);

// An extended header with no flags and no session. Its totalSize is filled in when it is sent.
MessageHeader PlainHeader();

struct BusMessage {
    std::wstring name;
    std::wstring payload = {};
    std::wstring sender = kHostSender;
    MessageHeader header = PlainHeader();

    bool isReply() const { return (header.flags & (1u << MESSAGE_FLAG_REPLY)) != 0; }
    // The header, with the totalSize that goes with the strings.
    MessageHeader sizedHeader() const;
};

class BusConnection {
public:
    using Handler = std::function<void(const BusMessage&)>;
    // Gives the reply's payload, or nothing to leave the request unanswered.
    using Responder = std::function<std::optional<std::wstring>(const BusMessage& request)>;

    BusConnection();
    BusConnection(const BusConnection&) = delete;
    BusConnection& operator=(const BusConnection&) = delete;

    // Returns at once; the subscribers get the message on the bus's threads.
    MODULE_STATUS publish(const BusMessage& message);
    MODULE_STATUS publish(const std::wstring& name, const std::wstring& payload = {});

    // Publishes, and waits for the subscribers and then for the bus to be idle. The result is what their callbacks
    // returned (the first failure, when there are several), MODULE_STATUS_NO_SUBSCRIBERS when none ran, or
    // MODULE_STATUS_TIMEOUT. Not for use in a handler.
    MODULE_STATUS deliver(const BusMessage& message);
    MODULE_STATUS deliver(const std::wstring& name, const std::wstring& payload = {});

    // Waits for the reply. Nothing when none came in time.
    std::optional<BusMessage> request(const BusMessage& message, std::chrono::milliseconds timeout = kPatience);

    // Sends `answer` to whoever made the request, and to nobody else.
    MODULE_STATUS reply(const BusMessage& request, BusMessage answer);

    // These give the id for unsubscribe, which waits for a running handler unless it is called from one.
    uint32_t subscribe(const std::wstring& name, Handler handler);
    uint32_t subscribeFilter(const std::wstring& pattern, Handler handler);
    // Replies to the requests of that name, under the same name.
    uint32_t answer(const std::wstring& name, Responder responder);
    void unsubscribe(uint32_t id);

    // Idle: no message or reply is queued or being handled. A request that waits for its time-out does not count.
    bool waitUntilIdle(std::chrono::milliseconds timeout = kPatience) const;

    const BusLibrary& library() const { return library_; }

private:
    struct Subscriber {
        uint32_t id;
        std::shared_ptr<Handler> handler;
    };

    uint32_t add(SubscribeFunction entry, const std::wstring& nameOrPattern, Handler handler);

    BusLibrary library_;
    Faltrix::SlimLock lock_;
    std::list<Subscriber> subscribers_;
    BusLibrary::Connection connection_;
    // For the handlers, which may still be running while connection_ is being destroyed.
    MessageBusHandle handle_;
};

} // namespace Standin
