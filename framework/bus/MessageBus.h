// How module code publishes, requests and subscribes. Any thread may call it.
#pragma once

#include "framework/message/Message.h"
#include "framework/message/Reply.h"
#include "framework/status/ModuleStatus.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Quenra {

// Runs on a thread of the bus library, or on the host's thread for a direct message. In the second case it must not
// subscribe or unsubscribe on the same bus.
using MessageCallback = std::function<MODULE_STATUS(std::shared_ptr<Message>)>;

// Runs on a thread of the bus library, and must not make a request on the same bus.
using ReplyHandler = std::function<void(std::shared_ptr<Reply>)>;

class MessageBus {
public:
    virtual ~MessageBus() = default;

    // The Ex forms go through the bus library's second publish and request entries.
    virtual MODULE_STATUS publish(const std::shared_ptr<Message>& message) = 0;
    virtual MODULE_STATUS publishEx(const std::shared_ptr<Message>& message) = 0;

    // The time-out is the bus library's to keep. On failure the handler is never called and `reply` is left alone.
    virtual MODULE_STATUS request(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                  const std::chrono::milliseconds& timeout) = 0;
    virtual MODULE_STATUS request(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                  const std::chrono::milliseconds& timeout) = 0;
    virtual MODULE_STATUS requestEx(const std::shared_ptr<Message>& message, ReplyHandler handler,
                                    const std::chrono::milliseconds& timeout) = 0;
    virtual MODULE_STATUS requestEx(const std::shared_ptr<Message>& message, std::shared_ptr<Reply>& reply,
                                    const std::chrono::milliseconds& timeout) = 0;

    // Without an alias, the name or the pattern is the alias. A pattern is an ECMAScript regular expression over the
    // whole name. The InSession forms leave out messages from other Windows sessions than the host's.
    virtual MODULE_STATUS subscribe(const std::wstring& messageName, const std::wstring& alias,
                                    MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribe(const std::wstring& messageName, MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeInSession(const std::wstring& messageName, const std::wstring& alias,
                                             MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeInSession(const std::wstring& messageName, MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeFilter(const std::wstring& nameRegex, const std::wstring& alias,
                                          MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeFilter(const std::wstring& nameRegex, MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeFilterInSession(const std::wstring& nameRegex, const std::wstring& alias,
                                                   MessageCallback callback) = 0;
    virtual MODULE_STATUS subscribeFilterInSession(const std::wstring& nameRegex, MessageCallback callback) = 0;

    // Ends every subscription that was made under the alias.
    virtual MODULE_STATUS unsubscribe(const std::wstring& alias) = 0;
};

} // namespace Quenra
