// A bus for one subscriber that calls it on the sender's own thread. The stand-in bus queues and copies each message,
// which would be counted as the module's time. For one thread, and it must outlive its subscriber.
#pragma once

#include "framework/contract/MessageBusFunctions.h"

#include <map>
#include <string>

namespace Bench {

class DirectBus {
public:
    struct Subscription {
        void* context;
        OnMessageFunction onMessage;
    };

    // The handle that goes with the table is the object's address.
    static const MessageBusFunctions kFunctions;

    const Subscription& subscription(const std::wstring& name) const;
    // Throws std::runtime_error unless the subscriber reports success.
    void deliver(const std::wstring& name, const std::wstring& payload) const;
    // The last payload published under the name since the last call; empty when there was none.
    std::wstring takePublished(const std::wstring& name);

private:
    static MODULE_STATUS publish(MessageBusHandle bus, const MessageHeader* header, const wchar_t* name,
                                 const wchar_t* sender, const wchar_t* payload);
    static uint32_t subscribe(MessageBusHandle bus, void* context, OnMessageFunction onMessage, const wchar_t* name);

    std::map<std::wstring, Subscription> subscriptions_;
    std::map<std::wstring, std::wstring> published_;
};

} // namespace Bench
