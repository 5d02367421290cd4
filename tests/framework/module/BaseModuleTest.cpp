/*
 * Tests a base module as a message bus that passes its calls on to the client it was initialised
 * with. One helper runs the same calls on whichever bus it is given and returns their statuses, so
 * the initialised and the failed case are compared on equal terms. A fake bus records what reaches
 * it, and a log capture holds the error texts. The operations succeed only after baseInitialize
 * has accepted both a module manager and a bus.
 */
#include "framework/module/BaseModule.h"

#include "tests/framework/bus/FakeBus.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quenra;
using namespace std::chrono_literals;
using namespace testing;

// The results of all 15 operations. Afterwards every subscription has been ended through its alias.
std::vector<MODULE_STATUS> UseEveryOperation(MessageBus& bus)
{
    const auto message = createMessage(L"M", L"Me", L"");
    const auto callback = [](auto) { return MODULE_STATUS_SUCCESS; };
    const ReplyHandler handler = [](auto) {};
    std::shared_ptr<Reply> reply;
    // A braced list is evaluated from left to right, and the recorded call list further down
    // relies on that order.
    std::vector results = {
        bus.publish(message),
        bus.publishEx(message),
        bus.request(message, handler, 1s),
        bus.request(message, reply, 1s),
        bus.requestEx(message, handler, 1s),
        bus.requestEx(message, reply, 1s),
        bus.subscribe(L"A", L"a", callback),
        bus.subscribe(L"B", callback),
        bus.subscribeInSession(L"C", L"c", callback),
        bus.subscribeInSession(L"D", callback),
        bus.subscribeFilter(L"E", L"e", callback),
        bus.subscribeFilter(L"F", callback),
        bus.subscribeFilterInSession(L"G", L"g", callback),
        bus.subscribeFilterInSession(L"H", callback),
    };
    // Forms called without an alias are ended by their message name, so B, D, F and H stand beside
    // the given a, c, e and g.
    for (const wchar_t* alias : {L"a", L"B", L"c", L"D", L"e", L"F", L"g", L"H"})
        results.push_back(bus.unsubscribe(alias));
    return results;
}

class BaseModuleTest : public Test {
protected:
    bool busIsRegistered() const { return container->isRegistered<MessageBus>(L"Unnamed registration"); }

    Testing::LogCapture log;
    // Members are destroyed in reverse order, so the module goes before the container, the manager
    // and the bus that it uses.
    Testing::FakeBus bus;
    std::shared_ptr<Quenra::internal::ModuleManagerShim> manager =
        std::make_shared<Quenra::internal::ModuleManagerShim>(nullptr, nullptr);
    std::shared_ptr<Faltrix::IOCContainer> container = std::make_shared<Faltrix::IOCContainer>();
    BaseModule module{container};
};

TEST_F(BaseModuleTest, ForwardsEveryOperationToItsBus)
{
    ASSERT_EQ(module.baseInitialize(L"Name", L"", {}, manager, bus.makeClient()), MODULE_STATUS_SUCCESS);
    EXPECT_TRUE(busIsRegistered());

    EXPECT_THAT(UseEveryOperation(module), Each(MODULE_STATUS_SUCCESS));
    // The fake numbers subscriptions from 1 and records the in-session forms like the plain ones,
    // so the eight aliases end as 1 to 8.
    EXPECT_THAT(bus.calls, ElementsAreArray(
                               {L"publish M",         L"publishEx M",       L"request M",         L"request M",
                                L"requestEx M",       L"requestEx M",       L"subscribe A",       L"subscribe B",
                                L"subscribe C",       L"subscribe D",       L"subscribeFilter E", L"subscribeFilter F",
                                L"subscribeFilter G", L"subscribeFilter H", L"unsubscribe 1",     L"unsubscribe 2",
                                L"unsubscribe 3",     L"unsubscribe 4",     L"unsubscribe 5",     L"unsubscribe 6",
                                L"unsubscribe 7",     L"unsubscribe 8"}));
}

TEST_F(BaseModuleTest, HasNoBusAfterAFailedInitialisation)
{
    EXPECT_EQ(module.baseInitialize(L"Name", L"", {}, nullptr, bus.makeClient()), MODULE_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(module.baseInitialize(L"Other", L"", {}, manager, nullptr), MODULE_STATUS_INVALID_PARAMETER);
    // The name and the manager are kept although the call failed: the second owner counted below
    // is the module.
    EXPECT_EQ(module.getModuleName(), L"Other");
    EXPECT_EQ(manager.use_count(), 2);
    EXPECT_FALSE(busIsRegistered());

    EXPECT_THAT(UseEveryOperation(module), Each(MODULE_STATUS_INVALID_STATE));
    EXPECT_EQ(module.directMessage(createMessage(L"A", L"", L"")), MODULE_STATUS_INVALID_STATE);
    // There are just three entries, so the 22 refused operations log no error of their own.
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Invalid module manager object passed to base initialize.",
                                                  L"Invalid message bus object passed to base initialize.",
                                                  L"Failed to process direct message. Invalid message bus client."));
}

TEST_F(BaseModuleTest, ReportsADirectMessageThatItCannotDispatch)
{
    module.baseInitialize(L"Name", L"", {}, manager, bus.makeClient());
    // The log shows the status in decimal: 2147483656 is 0x80000008.
    EXPECT_EQ(module.directMessage(nullptr), MODULE_STATUS_INVALID_PARAMETER);
    EXPECT_THAT(
        log.texts(LOG_ERROR),
        ElementsAre(
            L"Failed to process direct message. Module: Name. Module Status: MODULE_STATUS_INVALID_PARAMETER(2147483656)"));

    // A second call replaces the bus. The new one is a base module that was never initialised, so
    // even a valid message ends in an invalid state.
    module.baseInitialize(L"Name", L"", {}, manager, std::make_shared<BaseModule>());
    EXPECT_EQ(module.directMessage(createMessage(L"A", L"", L"")), MODULE_STATUS_INVALID_STATE);
}

} // namespace
