#include "framework/bus/MessageBusLib.h"

#include "framework/bus/MessageBusClient.h"
#include "framework/status/ModuleException.h"
#include "standins/common/Faults.h"
#include "standins/host/Host.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <future>

namespace {

using namespace Quenra;
using namespace std::chrono_literals;
using namespace testing;

class BusLib : public Test {
protected:
    Standin::BusCounts counts() const { return host.library().control().count(); }

    std::shared_ptr<Reply> ask(MessageBus& bus, const wchar_t* name, std::chrono::milliseconds timeout)
    {
        std::shared_ptr<Reply> reply;
        EXPECT_EQ(bus.request(createMessage(name, L"Me", L"?"), reply, timeout), MODULE_STATUS_SUCCESS);
        return reply;
    }

    Testing::LogCapture log;
    Standin::Faults faults;
    Standin::Host host;
};

TEST_F(BusLib, ThrowsWhenTheLibraryGivesNoTableOrNoConnection)
{
    faults.failNumber(1);
    EXPECT_THAT([] { MessageBusLib(); },
                ThrowsMessage<ModuleException>(StrEq("Failed to get message bus functions object")));
    faults.failNumber(2);
    EXPECT_THAT([] { MessageBusLib(); }, ThrowsMessage<ModuleException>(StrEq("Failed to get message bus handle")));

    EXPECT_THAT(
        log.texts(LOG_ERROR),
        ElementsAre(
            L"Failed to get message bus functions object. Throwing ModuleException.",
            L"Failed to get message bus handle. Error code: MODULE_STATUS_UNSUCCESSFUL(2147483650). Throwing ModuleException."));
    EXPECT_THAT(log.texts(LOG_NORMAL), Contains(StartsWith(L"R4VXPerfTimer|MessageBusLib::MessageBusLib|")).Times(2));
}

TEST_F(BusLib, OwnsOneConnectionAndOnlyLogsAFailedClose)
{
    faults.failEvery("Tarnel::close");
    {
        const MessageBusLib lib;
        EXPECT_EQ(counts().connections, 1u);
    }
    EXPECT_EQ(counts().connections, 0u);
    EXPECT_THAT(log.texts(LOG_WARNING),
                ElementsAre(L"Failed to release message bus. Error code MODULE_STATUS_UNSUCCESSFUL(2147483650)."));
}

TEST_F(BusLib, RequestsEndInAReplyATimeOutOrTheClientsEnd)
{
    host.answer(L"Answered", [](const auto& request) { return request.payload + L"!"; });
    auto client = std::make_unique<MessageBusClient>();
    const auto abandoned = ask(*client, L"Ignored", 1h);
    const auto late = ask(*client, L"Ignored", 30ms);
    const auto answered = ask(*client, L"Answered", 1h);

    ASSERT_EQ(answered->wait(), REPLY_STATUS_SUCCESS);
    EXPECT_EQ(answered->getReply()->getPayload(), L"?!");
    EXPECT_EQ(late->wait(), REPLY_STATUS_TIMEOUT);
    EXPECT_EQ(abandoned->waitFor(0ms), REPLY_STATUS_PENDING);
    client.reset();
    EXPECT_EQ(abandoned->wait(), REPLY_STATUS_DATA_ERROR);
}

TEST_F(BusLib, UnsubscribeWaitsForARunningCallbackThatSubscribesMeanwhile)
{
    MessageBusClient client;
    std::promise<void> entered;
    std::atomic<MODULE_STATUS> result = MODULE_STATUS_UNSUCCESSFUL;
    client.subscribe(L"A", [&](auto) {
        entered.set_value();
        while (counts().subscriptions != 0)
            SwitchToThread();
        result = client.subscribe(L"B", [](auto) { return MODULE_STATUS_SUCCESS; });
        return MODULE_STATUS_SUCCESS;
    });

    host.publish(L"A");
    entered.get_future().wait();
    client.unsubscribe(L"A");
    EXPECT_EQ(result, MODULE_STATUS_SUCCESS);
}

} // namespace
