#include "framework/bus/MessageBusClient.h"

#include "foundation/win/Handles.h"
#include "framework/message/ReplyImpl.h"
#include "framework/status/ModuleException.h"
#include "framework/wrappers/ProcessAPI.h"
#include "tests/framework/bus/FakeBus.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <future>

namespace {

using namespace Quenra;
using namespace std::chrono_literals;
using namespace testing;
using Quenra::Message;

class InSession : public ProcessAPI {
public:
    explicit InSession(std::optional<DWORD> session) : session_(session) {}

    DWORD getCurrentProcessId() override { return 42; }

    BOOL processIdToSessionId(DWORD, DWORD* session) override
    {
        *session = session_.value_or(99);
        return session_.has_value();
    }

private:
    std::optional<DWORD> session_;
};

class BusClient : public Test {
protected:
    static std::shared_ptr<Message> named(const std::wstring& name) { return createMessage(name, L"Me", L"{}"); }

    static std::shared_ptr<Message> withFlags(uint32_t flags)
    {
        auto message = named(L"A");
        message->getHeader()->flags = flags;
        message->getHeader()->replyId = 77;
        return message;
    }

    MessageCallback noting(const std::wstring& label)
    {
        return [this, label](auto) {
            ran.push_back(label);
            return MODULE_STATUS_PARTIAL_SUCCESS;
        };
    }

    std::shared_ptr<Reply> ask()
    {
        std::shared_ptr<Reply> reply;
        EXPECT_EQ(client->request(named(L"Q"), reply, 1500ms), MODULE_STATUS_SUCCESS);
        return reply;
    }

    ReplyHandler keepingReplies()
    {
        return [this](std::shared_ptr<Reply> reply) { handled.push_back(std::move(reply)); };
    }

    Testing::LogCapture log;
    Testing::FakeBus bus;
    std::vector<std::wstring> ran;
    std::vector<std::shared_ptr<Reply>> handled;
    std::shared_ptr<MessageBusClient> client = bus.makeClient();
};

TEST_F(BusClient, CannotBeBuiltWithoutABus)
{
    EXPECT_THROW(MessageBusClient(nullptr), ModuleException);
    EXPECT_THAT([] { MessageBusShimImpl(nullptr, nullptr); },
                ThrowsMessage<ModuleException>(StrEq("Invalid message bus handle")));
    EXPECT_THAT([&] { MessageBusShimImpl(&bus, nullptr); },
                ThrowsMessage<ModuleException>(StrEq("Invalid message bus functions object")));
}

TEST_F(BusClient, RefusesAnEmptyMessageWithoutCallingTheBus)
{
    std::shared_ptr<Reply> reply;
    EXPECT_EQ(client->publish(nullptr), MODULE_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(client->request(nullptr, reply, 1s), MODULE_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(client->dispatchDirectMessage(nullptr), MODULE_STATUS_INVALID_PARAMETER);
    EXPECT_THAT(bus.calls, IsEmpty());
}

TEST_F(BusClient, PublishesAReplyOnceMoreAsAnOrdinaryMessage)
{
    using Sent = std::vector<std::pair<uint32_t, uint64_t>>;
    const std::pair<uint32_t, Sent> cases[] = {
        {0x41, {{0x51, 77}, {0x50, 0}}},
        {0x09, {{0x09, 77}}},
        {0x11, {{0x11, 77}}},
        {0x00, {{0x00, 77}}},
    };
    for (const auto& [flags, expected] : cases) {
        bus.sent.clear();
        EXPECT_EQ(client->publishEx(withFlags(flags)), MODULE_STATUS_SUCCESS);
        Sent sent;
        for (const auto& message : bus.sent)
            sent.emplace_back(uint32_t{message.header.flags}, uint64_t{message.header.replyId});
        EXPECT_EQ(sent, expected) << flags;
    }
    EXPECT_THAT(bus.calls, Each(Eq(L"publishEx A")));
}

TEST_F(BusClient, OnlyTheFirstPublicationOfAReplyDecidesTheResult)
{
    const auto refused = withFlags(1);
    bus.results = {MODULE_STATUS_NO_SUBSCRIBERS};
    EXPECT_EQ(client->publish(refused), MODULE_STATUS_NO_SUBSCRIBERS);
    EXPECT_EQ(bus.sent.size(), 1u);
    EXPECT_EQ(refused->getHeader()->flags, 0x11u);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to publish message. Error code 2147483662."));

    bus.results = {MODULE_STATUS_SUCCESS, MODULE_STATUS_UNSUCCESSFUL};
    EXPECT_EQ(client->publish(withFlags(1)), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(log.texts(LOG_WARNING),
                ElementsAre(L"Failed to publish non-reply copy of the message. Error code 2147483650."));
}

TEST_F(BusClient, EachRequestEndsAsTheBusSaysInBothForms)
{
    const std::pair<MODULE_STATUS, uint32_t> cases[] = {{0, 0}, {0x8000000D, 2}, {0x80000002, 3}};
    for (const auto& [busStatus, replyStatus] : cases) {
        SCOPED_TRACE(busStatus);
        bus.requests.clear();
        handled.clear();
        const auto reply = ask();
        ASSERT_EQ(client->request(named(L"Q"), keepingReplies(), 1s), MODULE_STATUS_SUCCESS);

        EXPECT_EQ(bus.requests[1].end(busStatus, L"second"), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(bus.requests[0].end(busStatus, L"first"), MODULE_STATUS_SUCCESS);

        EXPECT_EQ(reply->getStatus(), 1u);
        EXPECT_EQ(reply->wait(), replyStatus);
        EXPECT_EQ(reply->waitFor(0ms), replyStatus);
        ASSERT_EQ(handled.size(), 1u);
        EXPECT_EQ(handled[0]->getStatus(), replyStatus);
        const auto payloadOf = [](const Reply& each) {
            return each.getReply() ? each.getReply()->getPayload() : L"none";
        };
        EXPECT_EQ(payloadOf(*reply), busStatus ? L"none" : L"first");
        EXPECT_EQ(payloadOf(*handled[0]), busStatus ? L"none" : L"second");
    }
}

TEST_F(BusClient, NumbersItsRequestsAndTakesOneAnswerForEach)
{
    const auto reply = ask();
    client->request(
        named(L"Q"), [](auto) { throw 1; }, 1h);
    ASSERT_THAT(bus.requests, ElementsAre(FieldsAre(0, _, _, 1500), FieldsAre(1, _, _, 3'600'000)));

    EXPECT_EQ(bus.requests[1].end(MODULE_STATUS_SUCCESS), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(bus.requests[1].end(MODULE_STATUS_SUCCESS), MODULE_STATUS_NOT_FOUND);
    EXPECT_EQ(reply->waitFor(0ms), REPLY_STATUS_PENDING);
    EXPECT_EQ(reply->waitFor(20ms), REPLY_STATUS_PENDING);
    EXPECT_THAT(log.texts(LOG_WARNING),
                ElementsAre(L"Reply index not found. Returning", L"Reply waitFor timed out. Returning.",
                            L"Reply waitFor timed out. Returning."));

    EXPECT_EQ(client->replyCallback(0, nullptr, MODULE_STATUS_SUCCESS), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(reply->wait(), REPLY_STATUS_DATA_ERROR);
}

TEST_F(BusClient, TakesAReplyThatComesBeforeTheRequestReturns)
{
    bus.duringRequest = [](const auto& request) { request.end(MODULE_STATUS_SUCCESS); };
    EXPECT_EQ(ask()->waitFor(0ms), REPLY_STATUS_SUCCESS);
    EXPECT_EQ(client->request(named(L"Q"), keepingReplies(), 1s), MODULE_STATUS_SUCCESS);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_EQ(handled[0]->getStatus(), REPLY_STATUS_SUCCESS);
}

TEST_F(BusClient, ForgetsARequestThatTheBusRefuses)
{
    std::shared_ptr<Reply> reply;
    bus.results = {MODULE_STATUS_NO_MEMORY};
    EXPECT_EQ(client->request(named(L"Q"), reply, 1s), MODULE_STATUS_NO_MEMORY);
    EXPECT_FALSE(reply);
    EXPECT_EQ(bus.requests[0].end(MODULE_STATUS_SUCCESS), MODULE_STATUS_NOT_FOUND);
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to make request. Error code 2147483657."));
}

TEST_F(BusClient, ItsEndRemovesEverythingFromTheBusAndFreesThoseWhoWait)
{
    client->subscribeFilter(L"A.*", L"alias", noting(L""));
    client->subscribe(L"B", L"alias", noting(L""));
    client->request(named(L"Q"), keepingReplies(), 1h);
    auto waiter = std::async(std::launch::async, [reply = ask()] { return reply->wait(); });

    bus.calls.clear();
    client.reset();
    EXPECT_EQ(waiter.get(), REPLY_STATUS_DATA_ERROR);
    EXPECT_THAT(handled, IsEmpty());
    EXPECT_THAT(bus.calls,
                ElementsAre(L"unsubscribe 2", L"unsubscribe 1", L"releaseReplyHandler", L"releaseReplyHandler"));
}

TEST_F(BusClient, AfterEndCallbacksItSendsButCallsNobody)
{
    client->request(named(L"Q"), keepingReplies(), 1h);
    client->endCallbacks();

    EXPECT_EQ(client->subscribe(L"A", noting(L"")), MODULE_STATUS_INVALID_STATE);
    EXPECT_EQ(client->publish(named(L"A")), MODULE_STATUS_SUCCESS);
    const auto reply = ask();
    for (const auto& request : bus.requests)
        request.end(MODULE_STATUS_SUCCESS);
    EXPECT_EQ(reply->waitFor(0ms), REPLY_STATUS_SUCCESS);
    EXPECT_THAT(handled, IsEmpty());
}

TEST_F(BusClient, AReplyWithoutAStateIsAnError)
{
    EXPECT_EQ(ReplyImpl(nullptr).wait(), REPLY_STATUS_DATA_ERROR);
    EXPECT_EQ(ReplyImpl(nullptr).waitFor(1h), REPLY_STATUS_DATA_ERROR);
    EXPECT_THAT(log.texts(LOG_ERROR), AllOf(SizeIs(2), Each(Eq(L"Reply future is in an invalid state. Returning."))));
}

TEST_F(BusClient, UnsubscribeEndsAllOfOneAliasAndNothingElse)
{
    client->subscribe(L"A", L"both", noting(L"first"));
    client->subscribeFilter(L".", L"both", noting(L"second"));
    client->subscribe(L"A", noting(L"kept"));
    bus.calls.clear();

    EXPECT_EQ(client->unsubscribe(L"both"), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(client->unsubscribe(L"both"), MODULE_STATUS_SUCCESS);
    client->dispatchDirectMessage(named(L"A"));

    EXPECT_THAT(bus.calls, ElementsAre(L"unsubscribe 1", L"unsubscribe 2"));
    EXPECT_THAT(ran, ElementsAre(L"kept"));
    EXPECT_THAT(log.texts(LOG_WARNING), ElementsAre(L"Subscription not found. Alias: both."));
}

TEST_F(BusClient, ACallbackOutlivesItsOwnUnsubscribe)
{
    auto captured = std::make_shared<int>();
    const std::weak_ptr<int> watch = captured;
    static bool aliveAfterwards;
    client->subscribe(L"A", [this, &watch, captured = std::move(captured)](auto) {
        const auto& watched = watch;
        client->unsubscribe(L"A");
        aliveAfterwards = !watched.expired();
        return MODULE_STATUS_SUCCESS;
    });

    bus.subscribers[0].deliver();
    EXPECT_TRUE(aliveAfterwards);
    EXPECT_TRUE(watch.expired());
}

TEST_F(BusClient, KeepsNothingOfARefusedSubscription)
{
    bus.results = {MODULE_STATUS_UNSUCCESSFUL, MODULE_STATUS_UNSUCCESSFUL};
    EXPECT_EQ(client->subscribe(L"A", L"x", noting(L"")), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(client->subscribeFilter(L".*", L"x", noting(L"")), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(client->subscribeFilter(L"[A", L"x", noting(L"")), MODULE_STATUS_INVALID_PARAMETER);
    client->dispatchDirectMessage(named(L"A"));
    client->unsubscribe(L"x");

    EXPECT_THAT(ran, IsEmpty());
    EXPECT_THAT(bus.calls, ElementsAre(L"subscribe A", L"subscribeFilter .*"));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"Failed to subscribe. Alias: x Message name: A",
                            L"Failed to subscribeFilter. Alias: x Message nameRegex: .*",
                            StartsWith(L"subscribeFilter failed. Regex error with regex \"[A\" [caught: ")));
}

TEST_F(BusClient, TheBusGetsTheCallbacksStatusAndNeverItsException)
{
    client->subscribe(L"A", noting(L""));
    client->subscribe(L"B", [](auto) -> MODULE_STATUS { throw 1; });
    EXPECT_EQ(bus.subscribers[0].deliver(), MODULE_STATUS_PARTIAL_SUCCESS);
    EXPECT_EQ(bus.subscribers[1].deliver(), MODULE_STATUS_UNKNOWN_EXCEPTION);

    ReplyCallback throwing = [](auto&&...) -> MODULE_STATUS { throw 1; };
    EXPECT_EQ(onReply(&throwing, 0, nullptr, nullptr, nullptr, nullptr, 0), MODULE_STATUS_UNKNOWN_EXCEPTION);
    EXPECT_EQ(onReply(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0), MODULE_STATUS_INVALID_PARAMETER);

    ReplyCallback wantingNoMessage = [](uint64_t, const auto& reply, MODULE_STATUS status) {
        return reply ? 1 : status;
    };
    const auto* const unreadable = reinterpret_cast<const wchar_t*>(8);
    EXPECT_EQ(onReply(&wantingNoMessage, 0, nullptr, unreadable, unreadable, unreadable, MODULE_STATUS_TIMEOUT),
              MODULE_STATUS_TIMEOUT);
}

TEST_F(BusClient, SessionSubscriptionsLeaveOutOtherSessions)
{
    const struct {
        std::optional<DWORD> own;
        uint16_t kind;
        uint32_t sender;
        bool passes;
    } cases[] = {{5, 2, 5, true}, {5, 2, 0, true}, {5, 2, 7, false},
                 {5, 1, 7, true}, {0, 2, 7, true}, {std::nullopt, 2, 7, true}};

    for (const auto& [own, kind, sender, passes] : cases) {
        SCOPED_TRACE(testing::Message() << own.value_or(-1) << " " << kind << " " << sender);
        bus.subscribers.clear();
        ran.clear();
        client = bus.makeClient(std::make_shared<InSession>(own));
        client->subscribeInSession(L"Name", noting(L"filtered"));
        client->subscribeFilterInSession(L"N.*", noting(L"filtered"));
        client->subscribe(L"Name", noting(L"plain"));

        MessageHeader header = kHeaderTemplate;
        header.kind = kind;
        header.extension.sessionId = sender;
        EXPECT_EQ(bus.subscribers[0].deliver(&header), passes ? MODULE_STATUS_PARTIAL_SUCCESS : MODULE_STATUS_SUCCESS);
        client->dispatchDirectMessage(createIncomingMessage(&header, L"Name", L"", L""));
        EXPECT_EQ(std::ranges::count(ran, L"filtered"), passes ? 3 : 0);
        EXPECT_EQ(std::ranges::count(ran, L"plain"), 1);
    }
    EXPECT_THAT(log.texts(LOG_NORMAL), Contains(L"Found session id 5 for process 42"));
    EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(L"Failed to get the session id for process 42 - defaulting to 0"));
}

TEST_F(BusClient, ADirectMessageReachesWholeMatchesNamesFirst)
{
    for (const wchar_t* pattern : {L"A\\..*", L"A", L"a\\.b", L"(?!X)(A|B)\\.[A-C]"})
        client->subscribeFilter(pattern, L"alias", noting(std::wstring(L"pattern ") + pattern));
    for (const wchar_t* name : {L"A.B", L"a.b", L"A", L"A.B"})
        client->subscribe(name, L"alias", noting(name));

    EXPECT_EQ(client->dispatchDirectMessage(named(L"A.B")), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(ran, ElementsAre(L"A.B", L"A.B", L"pattern A\\..*", L"pattern (?!X)(A|B)\\.[A-C]"));
}

TEST_F(BusClient, AnExceptionEndsADirectDispatchAndLeavesTheClientUsable)
{
    client->subscribe(L"A", [](auto) -> MODULE_STATUS { throw 1; });
    client->subscribe(L"A", noting(L"skipped"));
    EXPECT_THROW(client->dispatchDirectMessage(named(L"A")), int);
    EXPECT_THAT(ran, IsEmpty());
    EXPECT_EQ(client->unsubscribe(L"A"), MODULE_STATUS_SUCCESS);
}

TEST_F(BusClient, NoNameCanExhaustTheStackOrTheTimeOfAPatternMatch)
{
    const std::wstring huge(200'000, L'a');
    client->subscribe(huge, L"alias", noting(L"name"));
    client->subscribeFilter(L"a.*", L"alias", noting(L"any"));
    client->subscribeFilter(L"(a|b|c|d|e|f|g|h|i|j|k|l|m|n|o|p|q|r|s|t|u|v|w|x|y|z)*", L"alias", noting(L"letters"));
    client->subscribeFilter(L"(a*)*b", L"alias", noting(L"exponential"));

    std::function<void()> dispatch = [&] {
        for (const size_t length : {size_t{1024}, size_t{1025}, huge.size()})
            client->dispatchDirectMessage(named(huge.substr(0, length)));
    };
    const auto run = [](void* body) -> DWORD { return (*static_cast<std::function<void()>*>(body))(), 0; };
    const Faltrix::UniqueHandle thread(
        CreateThread(nullptr, 1024 * 1024, run, &dispatch, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    ASSERT_EQ(WaitForSingleObject(thread.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_THAT(ran, ElementsAre(L"any", L"letters", L"name"));
}

} // namespace
