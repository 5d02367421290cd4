#include "Quillet/QuilletImpl.h"

#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

namespace {

using namespace Quenra;
using namespace testing;

constexpr wchar_t kEnroll[] = L"Core.TaviEnrollment.Enroll";
constexpr wchar_t kUpdated[] = L"Core.Subscription.SubscriptionUpdated";
constexpr wchar_t kSuccess[] = LR"({"TaviEnrollment":"Success"})";
constexpr wchar_t kFailure[] = LR"({"TaviEnrollment":"Failure"})";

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

// No platform is registered here, so every record that is sent is refused.
TEST(WithoutThePlatform, EachMessageSaysHowItEndedInTheLogAndOnTheBus)
{
    const std::pair<LogLevel, std::wstring> received = {LOG_NORMAL,
                                                        L"Message SubscriptionUpdated Received. Processing"};
    const std::pair<LogLevel, std::wstring> updateFailed = {LOG_ERROR, L"Failed to execute Subscription Update."};
    const struct {
        const wchar_t* name;
        const wchar_t* payload;
        MODULE_STATUS status;
        std::vector<std::wstring> announcements;
        std::vector<std::pair<LogLevel, std::wstring>> lines;
    } cases[] = {
        {kEnroll, LR"({"a":"x"})", 0, {kFailure}, {{LOG_ERROR, L"Failed to Execute SendContextData with result 100"}}},
        {kEnroll, L"", 0, {kFailure}, {{LOG_ERROR, L"Failed to Execute GatherAndSendContextData with result 100"}}},
        {kUpdated,
         LR"({"affid":"9"})",
         MODULE_STATUS_UNSUCCESSFUL,
         {kFailure},
         {received,
          {LOG_NORMAL, LR"(Data received. {"affid":"9"})"},
          {LOG_ERROR, L"Failed to gather send context data, error is: 100"},
          updateFailed}},
        {kUpdated,
         L"{}",
         MODULE_STATUS_UNSUCCESSFUL,
         {kFailure},
         {received, {LOG_NORMAL, L"Data received. {}"}, {LOG_ERROR, L"failed to parse json to map."}, updateFailed}},
        {kUpdated,
         LR"({"affid":"","other":"1"})",
         0,
         {kSuccess},
         {received,
          {LOG_NORMAL, LR"(Data received. {"affid":"","other":"1"})"},
          {LOG_NORMAL, L"The required data from latest changes in QvSubDB is empty, we will not need to send new data "
                       L"context store."}}},
        {kUpdated,
         L"",
         0,
         {},
         {received,
          {LOG_NORMAL, L"Empty payload in subscription updated message, no need to execute context retreival."}}},
    };

    for (const auto& [name, payload, status, announcements, lines] : cases) {
        SCOPED_TRACE(PrintToString(payload));
        NiceMock<ModuleOnMockBus> module;
        std::vector<std::wstring> published;
        ON_CALL(module, publish).WillByDefault([&](const std::shared_ptr<Quenra::Message>& message) {
            EXPECT_EQ(message->getName(), L"Core.TaviEnrollment.Enrolled");
            published.push_back(message->getPayload());
            return MODULE_STATUS_SUCCESS;
        });

        const Testing::LogCapture log;
        const std::shared_ptr<Quenra::Message> message = createMessage(name, L"test", payload);
        EXPECT_EQ(name == kEnroll ? module.handleTaviEnrollmentMessage(message)
                                  : module.handleSubscriptionUpdatedMessage(message),
                  status);
        EXPECT_EQ(published, announcements);

        std::vector<std::pair<LogLevel, std::wstring>> moduleLines;
        for (const Testing::LogEntry& entry : log.entries()) {
            if (entry.source == L"QuilletImpl")
                moduleLines.emplace_back(entry.level, entry.text);
        }
        EXPECT_EQ(moduleLines, lines);
    }
}

} // namespace
