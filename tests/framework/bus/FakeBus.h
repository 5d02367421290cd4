// A bus function table without threads. It notes each call, and the test plays the bus's part by hand.
#pragma once

#include "framework/bus/MessageBusClient.h"
#include "framework/bus/MessageBusShimImpl.h"
#include "standins/host/BusConnection.h"

#include <deque>
#include <vector>

namespace Testing {

struct FakeBus {
    struct Request {
        uint64_t index;
        void* context;
        OnReplyFunction onReply;
        int64_t timeout;

        MODULE_STATUS end(MODULE_STATUS status, const wchar_t* payload = L"") const
        {
            const MessageHeader header = Standin::PlainHeader();
            return onReply(context, index, &header, L"Answer", L"Peer", payload, status);
        }
    };

    struct Subscriber {
        void* context;
        OnMessageFunction onMessage;

        MODULE_STATUS deliver(const MessageHeader* header = nullptr) const
        {
            return onMessage(context, header, L"Name", L"Peer", L"");
        }
    };

    // Such as "publishEx A.B" or "unsubscribe 2". Ids count from 1.
    std::vector<std::wstring> calls;
    std::vector<Standin::BusMessage> sent;
    std::vector<Request> requests;
    std::vector<Subscriber> subscribers;

    // What the next calls give. Success after that.
    std::deque<MODULE_STATUS> results;
    std::function<void(const Request&)> duringRequest;

    static const MessageBusFunctions kFunctions;

    std::shared_ptr<Quenra::MessageBusClient> makeClient(std::shared_ptr<Quenra::ProcessAPI> process = nullptr)
    {
        return std::make_shared<Quenra::MessageBusClient>(
            std::make_shared<Quenra::MessageBusShimImpl>(this, &kFunctions), std::move(process));
    }
};

} // namespace Testing
