// What the built DLL cannot show in a test's time, or with a bus that behaves.
#include "Torvik/TorvikImpl.h"
#include "framework/message/Message.h"
#include "standins/machine/Registry.h"
#include "standins/subscription/SubscriptionManager.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

using namespace testing;
using namespace std::chrono_literals;

namespace {

const std::wstring kRefresh = L"Core.Subscription.RefreshSubscriptionState";
const std::wstring kChange = L"Core.Subscription.ChangeSubscriptionState";

// The module on a bus that the test plays, with a start-up wait of 5 ms.
class ModuleOnMockBus : public Quenra::TorvikImpl {
public:
    ModuleOnMockBus() : TorvikImpl(nullptr, 5ms) {}
    ~ModuleOnMockBus() override { uninitialize(); }

    MOCK_METHOD(MODULE_STATUS, published, (const std::wstring&));
    MOCK_METHOD(MODULE_STATUS, subscribe, (const std::wstring&, Quenra::MessageCallback), (override));

    MODULE_STATUS publish(const std::shared_ptr<Quenra::Message>& message) override
    {
        payloads.push_back(message->getPayload());
        return published(message->getName());
    }

    // Written by the worker, and read once it has finished.
    std::vector<std::wstring> payloads;
};

class LookUpWorker : public Test {
protected:
    LookUpWorker()
    {
        subscriptions.addProduct(L"KVX");
        Standin::SetText(
            L"SOFTWARE\\Velcor\\KVX", L"culture_lookup_in",
            LR"({"CultureInfo":{"Code":"it-IT"},"SwapCultureSku":true,"Status":"Success","StatusCode":200})");
    }

    auto finish()
    {
        return DoAll([this] { finished.set(); }, Return(MODULE_STATUS_SUCCESS));
    }

    void runToFinish()
    {
        ASSERT_EQ(module.initialize(), MODULE_STATUS_SUCCESS);
        EXPECT_TRUE(finished.waitFor(20s));
        module.uninitialize();
    }

    Standin::SubscriptionManager subscriptions;
    Testing::LogCapture log;
    Quenra::WaitableFlag finished;
    NiceMock<ModuleOnMockBus> module;
};

TEST_F(LookUpWorker, GoesOnAfterTenUnansweredRefreshes)
{
    const InSequence order;
    EXPECT_CALL(module, published(kRefresh)).Times(10);
    EXPECT_CALL(module, published(kChange)).WillOnce(finish());
    runToFinish();
    EXPECT_THAT(log.texts(), Contains(L"failed to wait for Core.Subscription.SubscriptionState").Times(10));
}

TEST_F(LookUpWorker, TakesAnAnswerThatCameBeforeItsWait)
{
    const std::wstring state = L"Core.Subscription.SubscriptionState";
    Quenra::MessageCallback answer;
    EXPECT_CALL(module, subscribe(_, _)).Times(AnyNumber());
    EXPECT_CALL(module, subscribe(state, _)).WillOnce(DoAll(SaveArg<1>(&answer), Return(MODULE_STATUS_SUCCESS)));
    EXPECT_CALL(module, published(kRefresh)).WillOnce([&](const std::wstring&) {
        return answer(Quenra::createMessage(state, L"Subscription", L""));
    });
    EXPECT_CALL(module, published(kChange)).WillOnce(finish());
    runToFinish();
    EXPECT_TRUE(log.mentions(L"received " + state + L" message"));
    EXPECT_FALSE(log.mentions(L"failed to wait for "));
}

TEST_F(LookUpWorker, PublishesEmptyListsWhenOnlyTheSuiteIsInstalled)
{
    EXPECT_CALL(module, published(kRefresh)).Times(AnyNumber());
    EXPECT_CALL(module, published(kChange)).WillOnce(finish());
    runToFinish();
    ASSERT_THAT(module.payloads, Not(IsEmpty()));
    EXPECT_EQ(module.payloads.back(), LR"({ "provision_list":[{"app_code":"","appid" : "","applang" : "it-IT",)"
                                      LR"("lcid" : "0","website" : "","lang" : "","ocsku" : ""}] })");
    EXPECT_EQ(Standin::GetText(L"SOFTWARE\\Velcor\\KVX", L"culture_lookup"), L"it-IT");
}

TEST_F(LookUpWorker, DoesNotWaitForTheAnswerToARefusedRefresh)
{
    EXPECT_CALL(module, published(kRefresh)).WillOnce(Return(MODULE_STATUS_UNSUCCESSFUL));
    EXPECT_CALL(module, published(kChange)).WillOnce(finish());
    runToFinish();
    EXPECT_TRUE(log.mentions(L"failed to publish " + kRefresh + L" message error code:-2147483646"));
    EXPECT_FALSE(log.mentions(L"waiting for "));
}

TEST_F(LookUpWorker, OutlivesExceptionsAndTriesAgain)
{
    Standin::SetNumber(L"SOFTWARE\\Velcor\\KVX\\Settings", L"CultureLookUpTimeout", 1);
    EXPECT_CALL(module, published(kRefresh)).WillOnce(Throw(42));
    EXPECT_CALL(module, published(kChange))
        .WillOnce(DoAll([] { Standin::DeleteValue(L"SOFTWARE\\Velcor\\KVX", L"culture_lookup"); },
                        Throw(std::runtime_error("the bus broke"))))
        .WillOnce(finish());
    runToFinish();
    EXPECT_THAT(log.texts(LOG_ERROR), IsSupersetOf({L"the start-up wait failed with an unknown exception",
                                                    L"the lookup pass failed with an exception: the bus broke"}));
    EXPECT_THAT(log.texts(), Contains(L"LookUp change published ...").Times(1));
}

TEST_F(LookUpWorker, IsNotStartedWhenASubscriptionFails)
{
    const InSequence order;
    EXPECT_CALL(module, subscribe(Eq(L"KVX.Culture.Change"), _));
    EXPECT_CALL(module, subscribe(Eq(L"KVX.Culture.LookUp"), _)).WillOnce(Return(0x8000000A));
    EXPECT_CALL(module, published).Times(0);

    EXPECT_EQ(module.initialize(), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"BaseModule::subscribe KVX.Culture.LookUp failed. Error: 0x8000000A"));
}

} // namespace
