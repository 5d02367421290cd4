#include "bench/DirectBus.h"
#include "bench/Measurements.h"
#include "bench/Suite.h"
#include "framework/bus/MessageBusClient.h"
#include "framework/bus/MessageBusShimImpl.h"
#include "framework/message/Message.h"
#include "standins/host/BusConnection.h"

#include <utility>

namespace Bench {
namespace {

constexpr size_t kDeliveries = 1000;

struct HeapCopy {
    std::wstring name;
    std::wstring sender;
    std::wstring payload;
    MessageHeader header;
};

// The floor. It is called as the bus calls a subscriber, and adds the payload's length to the total in its context.
MODULE_STATUS CopyToHeap(void* total, const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                         const wchar_t* payload)
{
    const auto copy = std::make_unique<HeapCopy>(HeapCopy{name, sender, payload, *header});
    // Keeps the compiler from leaving out a copy that nobody reads.
    const HeapCopy* const volatile escaped = copy.get();
    *static_cast<size_t*>(total) += escaped->payload.size();
    return MODULE_STATUS_SUCCESS;
}

Trial Deliveries(DirectBus::Subscription to, const std::wstring& payload, size_t& total)
{
    const auto deliverAll = [to, &payload] {
        const MessageHeader header = Standin::PlainHeader();
        const volatile OnMessageFunction onMessage = to.onMessage;
        for (size_t count = 0; count < kDeliveries; ++count)
            onMessage(to.context, &header, kSubscriptionUpdated, L"Subscription", payload.c_str());
    };
    const auto check = [&] {
        Require(std::exchange(total, 0) == kDeliveries * payload.size(), "A message did not reach its handler.");
    };
    return {.work = deliverAll, .check = check};
}

} // namespace

void MeasureBusDelivery(Table& table)
{
    table.heading("A bus delivery, up to the handler (floor: copying its strings and header to the heap)");

    size_t total = 0;
    DirectBus bus;
    Quenra::MessageBusClient client(std::make_shared<Quenra::MessageBusShimImpl>(&bus, &DirectBus::kFunctions));
    client.subscribe(kSubscriptionUpdated, [&](const std::shared_ptr<Quenra::Message>& message) {
        total += message->getPayload().size();
        return MODULE_STATUS_SUCCESS;
    });

    for (const size_t length : {20, 2000}) {
        const std::wstring payload(length, L'x');
        const auto times = MedianTimes({Deliveries(bus.subscription(kSubscriptionUpdated), payload, total),
                                        Deliveries({&total, CopyToHeap}, payload, total)},
                                       Seconds(1));
        table.ratio("a payload of " + std::to_string(length) + " characters", times[0] / kDeliveries,
                    times[1] / kDeliveries, 2);
    }
}

} // namespace Bench
