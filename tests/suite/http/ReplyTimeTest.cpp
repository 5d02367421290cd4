// How long a reply may take, and what the stop of a request's work does to it.
#include "suite/http/HttpStop.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/support/ImportPatch.h"

#include <atomic>
#include <future>

using namespace testing;
using namespace Testing;
using namespace std::chrono_literals;

namespace {

constexpr DWORD kTimedOut = 12002;
constexpr DWORD kCancelled = 12017;

// Moves the tick count of this program ahead of the system's, for as long as it lives.
class TickCountLead {
public:
    TickCountLead() { lead_ = 0; }

    void add(std::chrono::milliseconds time) { lead_ += time.count(); }

private:
    static ULONGLONG WINAPI Read() { return real_() + lead_; }

    static inline const auto real_ =
        Faltrix::FindExport<decltype(&GetTickCount64)>(GetModuleHandleW(L"kernel32.dll"), "GetTickCount64");
    static inline std::atomic<ULONGLONG> lead_ = 0;
    ImportPatch<decltype(GetTickCount64)> patch_{GetModuleHandleW(nullptr), L"kernel32.dll", "GetTickCount64", Read};
};

// Reads one byte, and gives the error of a failed read.
DWORD ReadByte(IQvHttpResponse& response)
{
    char byte = 0;
    DWORD read = 7;
    const BOOL succeeded = response.ReadData(&byte, 1, &read);
    EXPECT_EQ(read, succeeded ? 1u : 0u);
    return succeeded ? ERROR_SUCCESS : GetLastError();
}

class ReplyTime : public BothTransportsFixture {
protected:
    // Sends a GET for the work of the ticket, and reads the whole body.
    static std::pair<DWORD, std::string> fetchFor(const HttpStop::Ticket& ticket)
    {
        QvHttpResponseRef answer;
        if (const DWORD error = QvHttpSendRequest(url().c_str(), nullptr, answer.GetAddressOf(), &ticket))
            return {error, ""};
        std::string body;
        char buffer[64];
        DWORD read = 0;
        while (answer->ReadData(buffer, sizeof buffer, &read) && read > 0)
            body.append(buffer, read);
        return {read ? ERROR_SUCCESS : GetLastError(), body};
    }
};
ON_BOTH_TRANSPORTS(ReplyTime);

TEST_P(ReplyTime, TakesAReplyThatTricklesInWithinItsTime)
{
    const std::string body(20, 'x');
    EXPECT_EQ(fetch({.body = body, .delivery = Delivery::Trickle}), body);
}

TEST_P(ReplyTime, EndsAReplyThatTakesLongerThanTwoMinutesInAll)
{
    TickCountLead clock;
    service.script({.body = std::string(100, 'x'), .delivery = Delivery::Trickle});
    ASSERT_EQ(get(), 0u);
    EXPECT_EQ(ReadByte(*response.Get()), 0u);

    // Every byte comes long before the server's time-out for one read, but the reply as a whole is late.
    clock.add(119s);
    EXPECT_EQ(ReadByte(*response.Get()), 0u);
    clock.add(1s);
    EXPECT_EQ(ReadByte(*response.Get()), kTimedOut);
    EXPECT_EQ(ReadByte(*response.Get()), kTimedOut);
    EXPECT_TRUE(log.mentions(L"The reply took more than 120000 ms in all"));

    // The next request has time of its own.
    EXPECT_EQ(fetch({.body = "next"}), "next");
}

TEST_P(ReplyTime, AStopEndsTheRequestOfItsWorkWhereverItWaits)
{
    const std::pair<const char*, HttpReply> cases[] = {
        {"for the headers", {.held = true}},
        {"in the body", {.body = std::string(2000, 'x'), .delivery = Delivery::Trickle}},
    };
    for (const auto& [where, reply] : cases) {
        SCOPED_TRACE(where);
        service.clearRequests();
        service.script(reply);
        HttpStop stop;
        const HttpStop::Ticket ticket = stop.Begin();
        auto fetched = std::async(std::launch::async, [&] { return fetchFor(ticket); });
        ASSERT_TRUE(service.waitForRequests(1));

        stop.Stop();
        ASSERT_EQ(fetched.wait_for(20s), std::future_status::ready);
        const auto [error, body] = fetched.get();
        EXPECT_EQ(error, kCancelled);
        EXPECT_LT(body.size(), 2000u);
        // Nothing is sent again for stopped work, but work that begins afterwards is not stopped.
        EXPECT_THAT(service.requests(), SizeIs(1));
        service.script({.body = "after"});
        EXPECT_THAT(fetchFor(stop.Begin()), Pair(0u, "after"));
        service.release();
    }
    EXPECT_TRUE(log.mentions(L"The request was stopped"));
}

TEST_P(ReplyTime, WorkThatIsClosedSendsNothingMore)
{
    HttpStop stop;
    const HttpStop::Ticket before = stop.Begin();
    stop.Close();
    for (const HttpStop::Ticket& ticket : {before, stop.Begin()})
        EXPECT_EQ(fetchFor(ticket).first, kCancelled);
    stop.Stop();
    EXPECT_EQ(fetchFor(stop.Begin()).first, kCancelled);
    EXPECT_THAT(service.requests(), IsEmpty());
}

TEST_P(ReplyTime, AReplyThatCameBeforeTheStopStaysWhole)
{
    HttpStop stop;
    const HttpStop::Ticket ticket = stop.Begin();
    service.script({.body = "whole"});
    ASSERT_EQ(QvHttpSendRequest(url().c_str(), nullptr, response.GetAddressOf(), &ticket), 0u);
    EXPECT_EQ(ReadBody(*response.Get()), "whole");

    stop.Stop();
    DWORD status = 0;
    EXPECT_EQ(response->GetHTTPStatus(&status), 0u);
    EXPECT_EQ(status, 200u);
    EXPECT_FALSE(log.mentions(L"The request was stopped"));
}

// The stacks tell the end of a body only to one more read, which finds it at once.
TEST_P(ReplyTime, ABodyReadWholeBeforeTheStopOrTheDeadlineStillEnds)
{
    for (const bool stopped : {true, false}) {
        SCOPED_TRACE(stopped ? "stopped" : "late");
        TickCountLead clock;
        HttpStop stop;
        const HttpStop::Ticket ticket = stop.Begin();
        service.script({.body = "whole"});
        ASSERT_EQ(QvHttpSendRequest(url().c_str(), nullptr, response.GetAddressOf(), &ticket), 0u);
        std::string body;
        char byte = 0;
        for (DWORD count = 0; body.size() < 5 && response->ReadData(&byte, 1, &count) && count == 1;)
            body += byte;
        ASSERT_EQ(body, "whole");

        if (stopped)
            stop.Stop();
        else
            clock.add(120s);
        char buffer[8];
        DWORD read = 7;
        EXPECT_TRUE(response->ReadData(buffer, sizeof buffer, &read));
        EXPECT_EQ(read, 0u);
        DWORD status = 0;
        EXPECT_EQ(response->GetHTTPStatus(&status), 0u);
        EXPECT_EQ(status, 200u);
        response.Reset();
    }
}

} // namespace
