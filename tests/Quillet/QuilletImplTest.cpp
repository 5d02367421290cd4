#include "Quillet/QuilletImpl.h"

#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quenra;
using namespace testing;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
constexpr wchar_t kUpdated[] = L"Core.Subscription.SubscriptionUpdated";

class ModuleOnMockBus : public QuilletImpl {
public:
    using QuilletImpl::subscribe;
    MOCK_METHOD(MODULE_STATUS, subscribe, (const std::wstring&, MessageCallback), (override));
    MOCK_METHOD(MODULE_STATUS, unsubscribe, (const std::wstring&), (override));
    MOCK_METHOD(MODULE_STATUS, publish, (const std::shared_ptr<Quenra::Message>&), (override));
};

class BusFailure : public Test {
protected:
    StrictMock<ModuleOnMockBus> module;
    Testing::LogCapture log;
};

TEST_F(BusFailure, DoesNotStopTheInitialisation)
{
    EXPECT_CALL(module, subscribe(StrEq(kEnroll), _)).WillOnce(Return(0x80000003));
    EXPECT_CALL(module, subscribe(StrEq(kUpdated), _)).WillOnce(Return(0x80000004));
    EXPECT_EQ(module.initialize(), 0u);
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"Failed to subscribe to Core.TaviEnrollment.Enroll. Error: 0x80000003",
                            L"Failed to subscribe to Core.Subscription.SubscriptionUpdated. Error: 0x80000004"));
}

TEST_F(BusFailure, TheLastFailedUnsubscribeIsTheResult)
{
    EXPECT_CALL(module, unsubscribe(StrEq(kEnroll))).Times(2).WillRepeatedly(Return(0x80000003));
    EXPECT_CALL(module, unsubscribe(StrEq(kUpdated))).WillOnce(Return(0)).WillOnce(Return(0x80000004));
    EXPECT_EQ(module.uninitialize(), 0x80000003);
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"Unsubscribe failed. Name: Core.TaviEnrollment.Enroll, Error: 0x80000003"));
    EXPECT_EQ(module.uninitialize(), 0x80000004);
}

TEST_F(BusFailure, AnAnnouncementThatFailsIsOnlyLogged)
{
    EXPECT_CALL(module, publish).WillOnce(Return(0x80000003));
    EXPECT_EQ(module.handleSubscriptionUpdatedMessage(createMessage(kUpdated, L"test", LR"({"other":"1"})")), 0u);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"failed to publish: Core.TaviEnrollment.Enrolled"));
}

} // namespace
