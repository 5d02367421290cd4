#include "suite/restapi/RestAPICaller.h"
#include "standins/lookup/LookupService.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "suite/http/QvHttpSendRequest.h"
#include "suite/http/QvHttpSwitches.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <ctime>
#include <future>

using namespace testing;
using Standin::Delivery;

namespace {

constexpr size_t kMebibyte = 1024 * 1024;

class RestGet : public Test {
protected:
    RestGet() { Standin::InstallQvUtil(); }
    ~RestGet() override
    {
        QvHttpCloseCachedSessions();
        SetWinHttpSwitch(false);
    }

    static std::wstring call()
    {
        return RestAPICallerGet::callRESTAPIGet(Standin::LookupService::BaseUrl() + L"/lookup/Culturesku");
    }

    Standin::LookupService service;
    Testing::LogCapture log;
};

TEST_F(RestGet, ReadsAWholeBodyOfUpToOneMebibyteHoweverItComes)
{
    for (const Delivery delivery : {Delivery::Plain, Delivery::Chunked, Delivery::Gzip, Delivery::UntilClose}) {
        for (const size_t size : {size_t{1}, size_t{10241}, kMebibyte}) {
            SCOPED_TRACE(Message() << "delivery " << static_cast<int>(delivery) << ", size " << size);
            service.clearRequests();
            service.script({.body = std::string(size - 1, 'x') + '\xE9', .delivery = delivery});
            EXPECT_TRUE(call() == std::wstring(size - 1, L'x') + L'\u00E9');
            EXPECT_THAT(service.requests(), SizeIs(1));
        }
    }
}

TEST_F(RestGet, RefusesABodyThatIsTooLongOrCutShort)
{
    const std::string tooLong(kMebibyte + 1, 'x');
    const Standin::HttpReply replies[] = {
        {.body = tooLong},
        {.body = tooLong, .delivery = Delivery::Chunked},
        {.body = tooLong, .delivery = Delivery::Gzip},
        {.body = "{}", .delivery = Delivery::ShortBody},
        {.body = "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n{}", .delivery = Delivery::Raw},
    };
    for (const Standin::HttpReply& reply : replies) {
        SCOPED_TRACE(&reply - replies);
        service.script(reply);
        log.clear();
        std::wstring text = L"untouched";
        DWORD status = 7;
        EXPECT_EQ(RestAPICallerGet::HttpGetData(service.BaseUrl() + L"/any", L"", text, status), 30u);
        EXPECT_TRUE(text == L"untouched" && status == 7);
        EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"Failed to read response data"));
    }
}

TEST_F(RestGet, TriesTwiceAndHandsOnOnlyA200Reply)
{
    service.script({.status = 404});
    service.script({.body = std::string("second\0hidden", 13)});
    EXPECT_EQ(call(), L"second");

    log.clear();
    service.script({.status = 404}, 2);
    EXPECT_EQ(call(), L"");
    EXPECT_THAT(log.texts(LOG_ERROR), IsSupersetOf({L"QvHttpSendRequest failed - error 12152", L"0 call failed",
                                                    L"1 call failed", L"API returns error status code \"0\"",
                                                    L"API failed with lResult = 12152, dwStatus = 0"}));

    log.clear();
    service.script({.status = 401, .body = R"({"product_key":"KEY-123"})"}, 2);
    EXPECT_EQ(call(), L"");
    EXPECT_THAT(log.texts(),
                IsSupersetOf({L"GetHTTPStatus failed with error code: 401", L"API response:\n{\"product_key\":\"\"}",
                              L"API failed with lResult = 1104, dwStatus = 401"}));
    EXPECT_THAT(service.requests(), SizeIs(6));
}

TEST_F(RestGet, TriesNoMoreOnceItsWorkIsStopped)
{
    service.script({.body = std::string(2000, 'x'), .delivery = Delivery::Trickle});
    HttpStop stop;
    const HttpStop::Ticket ticket = stop.Begin();
    auto reply = std::async(std::launch::async, [&] {
        return RestAPICallerGet::callRESTAPIGet(Standin::LookupService::BaseUrl() + L"/lookup/Culturesku", &ticket);
    });
    ASSERT_TRUE(service.waitForRequests(1));

    stop.Stop();
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(reply.get(), L"");
    EXPECT_THAT(service.requests(), SizeIs(1));
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(L"0 call failed"));
    EXPECT_THAT(log.texts(LOG_ERROR), Not(Contains(L"1 call failed")));
}

TEST_F(RestGet, GoesOverWinHttpWhileThatSwitchIsOn)
{
    ASSERT_EQ(SetWinHttpSwitch(true), 0u);
    for (const Delivery delivery : {Delivery::Plain, Delivery::Chunked, Delivery::UntilClose}) {
        service.script({.body = std::string(10241, 'x'), .delivery = delivery});
        EXPECT_TRUE(call() == std::wstring(10241, L'x')) << static_cast<int>(delivery);
    }

    // Unlike WinINet's client, this one does not hand a 401 on.
    const std::pair<Standin::HttpReply, DWORD> failures[] = {{{.delivery = Delivery::ShortBody}, 30},
                                                             {{.status = 401}, 12152}};
    for (const auto& [reply, error] : failures) {
        service.script(reply, 2);
        EXPECT_EQ(call(), L"");
        EXPECT_THAT(log.texts(), Contains(L"API failed with lResult = " + std::to_wstring(error) + L", dwStatus = 0"));
    }

    const auto agentOf = [](const Standin::SeenRequest& request) { return request.header("User-Agent"); };
    EXPECT_THAT(service.requests(), AllOf(SizeIs(7), Each(ResultOf(agentOf, Eq("QvHttpH")))));
}

TEST_F(RestGet, LeavesACopyOfTheReplyOnlyWhenAskedTo)
{
    const std::wstring file = std::wstring(Standin::kApplicationDataRoot) + L"\\KVX\\RestAPI.response";
    DeleteFileW(file.c_str());
    service.scriptAlways({.body = "{\"a\":\"\xE9\x80\",\"product_key\":\"KEY-123\"}"});

    call();
    EXPECT_FALSE(log.mentions(L"emitsyncdata"));

    Standin::SetNumber(L"SOFTWARE\\Velcor\\KVX", L"emitsyncdata", 2);
    call();
    EXPECT_THAT(log.entries(), Contains(FieldsAre(LOG_ERROR, L"QvSync\\QvSyncUtil", L"CQvSyncUtil::CanILog",
                                                  L"emitsyncdata registry present. Value:2")));
    EXPECT_EQ(GetFileAttributesW(file.c_str()), INVALID_FILE_ATTRIBUTES);

    Standin::SetNumber(L"SOFTWARE\\Velcor\\KVX", L"emitsyncdata", 1);
    Standin::WriteFileBytes(file, std::string(500, 'o'));
    const std::time_t before = std::time(nullptr);
    call();
    EXPECT_THAT(log.texts(), Contains(L"emitsyncdata registry present. Value:1"));

    const std::string content = Standin::ReadFileBytes(file);
    const std::time_t written = std::stoll(content.substr(5));
    EXPECT_THAT(written, AllOf(Ge(before), Le(std::time(nullptr))));
    EXPECT_EQ(content, "Time=" + std::to_string(written) + "\nJsonResponse={\"a\":\"\xE9?\",\"product_key\":\"\"}\n");

    Standin::UninstallQvUtil();
    EXPECT_THAT(call(), Not(IsEmpty()));
    EXPECT_TRUE(log.mentions(L"_LogForTesting util.QvGetApplicationDataDirectory() failed"));
}

// The application key goes out in the headers of every call, and is wiped from each of our blocks that held it.
TEST_F(RestGet, FreesNoMemoryThatStillHoldsTheApplicationKey)
{
    const std::wstring& key = service.appKey();
    const std::vector<std::string> forms = {
        std::string(reinterpret_cast<const char*>(key.data()), key.size() * sizeof(wchar_t)),
        std::string(key.begin(), key.end())};
    std::wstring reply;
    EXPECT_EQ(Testing::FreedBlocksHolding(forms, [&] { reply = call(); }), 0);
    // Only a request signed with the key gets a culture.
    EXPECT_THAT(reply, HasSubstr(L"fr-FR"));
}

// Runs out of memory at each allocation in turn, on a machine that asks for test data.
TEST_F(RestGet, GivesTheReplyOrAnEmptyTextWhenMemoryRunsOut)
{
    const std::wstring file = std::wstring(Standin::kApplicationDataRoot) + L"\\KVX\\RestAPI.response";
    Standin::SetNumber(L"SOFTWARE\\Velcor\\KVX", L"emitsyncdata", 1);
    service.scriptAlways({.body = "{}"});
    const std::wstring url = Standin::LookupService::BaseUrl() + L"/lookup/Culturesku";

    int copiesLost = 0;
    for (int number = 1;; ++number) {
        SCOPED_TRACE(number);
        DeleteFileW(file.c_str());
        log.clear();
        std::wstring reply = L"untouched";
        const bool reached = Testing::FailAllocation(
            number, Testing::Threads::Calling, [&] { EXPECT_NO_THROW(reply = RestAPICallerGet::callRESTAPIGet(url)); });
        EXPECT_THAT(reply, AnyOf(IsEmpty(), Eq(L"{}")));
        if (!reached) {
            EXPECT_EQ(reply, L"{}");
            break;
        }
        // Once the switch is seen, only the copy is left to make, and losing it must not cost the reply.
        if (log.mentions(L"emitsyncdata registry present") &&
            GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
            EXPECT_EQ(reply, L"{}");
            ++copiesLost;
        }
    }
    EXPECT_GT(copiesLost, 0);
}

} // namespace
