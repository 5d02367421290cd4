// Torvik.dll in the stand-in host, talking to the stand-in look-up service over TLS.
#include "foundation/text/Convert.h"
#include "standins/common/Faults.h"
#include "standins/host/Host.h"
#include "standins/lookup/LookupService.h"
#include "standins/machine/FileLog.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "standins/subscription/SubscriptionManager.h"
#include "tests/support/Latch.h"
#include "tests/system/SleepSpy.h"

#include <gmock/gmock.h>

#include <tlhelp32.h>

#include <future>

using namespace testing;
using namespace std::chrono_literals;
using Standin::Delivery;
using Standin::HttpReply;
using Standin::SetNumber;
using Standin::SetText;

namespace {

const std::wstring kSuiteKey = L"SOFTWARE\\Velcor\\KVX";
const std::wstring kQueryKey = kSuiteKey + L"\\AppInfo\\Substitute\\QueryParams";

constexpr wchar_t kRefresh[] = L"Core.Subscription.RefreshSubscriptionState";
constexpr wchar_t kState[] = L"Core.Subscription.SubscriptionState";
constexpr wchar_t kChangeState[] = L"Core.Subscription.ChangeSubscriptionState";
constexpr wchar_t kLookUp[] = L"KVX.Culture.LookUp";
constexpr wchar_t kChange[] = L"KVX.Culture.Change";

constexpr wchar_t kFrenchProvision[] =
    LR"({ "provision_list":[{"app_code":"rqa;jvb;","appid" : "11;22;","applang" : "fr-FR","lcid" : "1036",)"
    LR"("website" : "fr.velcor.example","lang" : "fr","ocsku" : "SKU-FR-1"}] })";
constexpr wchar_t kGermanChange[] = LR"({"culture":"de-DE","lcid":"1031","domain":"d","lang":"de","sku":"S"})";

class Torvik : public Test {
protected:
    Torvik()
    {
        Standin::EnableFileLog();
        Standin::InstallQvUtil();
        subscriptions.addProduct(L"KVX", {{L"appid", L"1"}, {L"app_code", L"kvx"}});
        subscriptions.addProduct(L"JVB", {{L"appid", L"22"}, {L"app_code", L"jvb"}});
        subscriptions.addProduct(L"RQA", {{L"appid", L"11"}, {L"app_code", L"rqa"}});
    }

    void launch() { ASSERT_EQ(module.launch(), MODULE_STATUS_SUCCESS); }

    // Returns when the worker has been let out of its start-up wait, which is its first sleep.
    void launchAndAnswer()
    {
        launch();
        ASSERT_THAT(sleeps.waitForSleeps(1), SizeIs(1));
        ASSERT_EQ(host.deliver(kState), MODULE_STATUS_SUCCESS);
    }

    void launchWithoutWorker()
    {
        SetNumber(kSuiteKey + L"\\Settings", L"DisableCultureLookup", 1);
        launch();
    }

    // A worker that is stopped as it starts up still makes its first pass.
    void runOnePass()
    {
        launch();
        ASSERT_EQ(module.shutDown(), MODULE_STATUS_SUCCESS);
    }

    static void setInterval(DWORD seconds) { SetNumber(kSuiteKey + L"\\Settings", L"CultureLookUpTimeout", seconds); }
    static std::optional<std::wstring> recorded() { return Standin::GetText(kSuiteKey, L"culture_lookup"); }
    static std::wstring log() { return Standin::ReadFileLog(); }

    std::vector<std::wstring> provisions() const
    {
        std::vector<std::wstring> payloads;
        for (const Standin::BusMessage& message : host.published(kChangeState))
            payloads.push_back(message.payload);
        return payloads;
    }

    void forgetLookUp()
    {
        Standin::DeleteValue(kSuiteKey, L"culture_lookup");
        host.clearPublished();
    }

    Standin::LookupService service;
    Standin::SubscriptionManager subscriptions;
    Standin::Host host;
    Standin::ModuleLibrary library{Standin::BuiltFile(L"bin\\Torvik.dll")};
    Testing::SleepSpy sleeps{library.handle()};
    Standin::HostedModule module{library, L"Torvik"};
};

TEST_F(Torvik, WorkerLooksUpRecordsAndPublishes)
{
    SetText(kQueryKey, L"culture", L"en-US");
    SetText(kQueryKey, L"ocsku", L"a b&c=d/\u00E9%41#+~");
    SetText(kQueryKey, L"lang", L"");
    SetText(kQueryKey, L"lcid", L"1033");

    launch();
    EXPECT_THAT(sleeps.waitForSleeps(1), ElementsAre(AllOf(Gt(59'000u), Le(60'000u))));
    EXPECT_THAT(host.published(), ElementsAre(FieldsAre(kRefresh, L"", L"Torvik", _)));
    EXPECT_THAT(service.requests(), IsEmpty());

    EXPECT_EQ(host.deliver(kState), MODULE_STATUS_SUCCESS);
    ASSERT_THAT(sleeps.waitForSleeps(2), SizeIs(2));
    const auto requests = service.requests();
    ASSERT_THAT(requests, SizeIs(1));
    EXPECT_THAT(requests[0], FieldsAre(Standin::Listener::Secure, "GET",
                                       "/lookup/Culturesku?Source=KVX&Clientip=127.0.0.1&culture=en-US"
                                       "&sku=a%20b%26c%3Dd%2F%C3%A9%2541%23%2B~&lang=&lcid=1033",
                                       _, "", true));
    EXPECT_EQ(recorded(), L"fr-FR");
    EXPECT_THAT(host.published(kChangeState), ElementsAre(FieldsAre(kChangeState, kFrenchProvision, L"Torvik", _)));

    EXPECT_EQ(module.shutDown(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(subscriptions.liveObjects(), 0);
    EXPECT_THAT(log(), AllOf(HasSubstr(L"LookUp change published ..."), HasSubstr(L"timeout thread exiting ...")));
}

TEST_F(Torvik, WorkerEndsOnceTheProductIsRegistered)
{
    subscriptions.setProperty(L"RQA", L"accnt_id", L"4711");
    runOnePass();
    EXPECT_THAT(service.requests(), IsEmpty());
    EXPECT_THAT(log(), Not(HasSubstr(L"sec for the next lookup retry")));

    // An account in a record that could not be loaded whole does not count.
    subscriptions.setBehaviour({.resultCode = 5});
    runOnePass();
    EXPECT_THAT(provisions(), ElementsAre(kFrenchProvision));
}

TEST_F(Torvik, StartsNoWorkerAfterALookUpOrAgainstThePartnersWill)
{
    SetText(kSuiteKey, L"culture_lookup", L"");
    runOnePass();
    EXPECT_THAT(host.published(), IsEmpty());

    forgetLookUp();
    SetNumber(kSuiteKey + L"\\Settings", L"DisableCultureLookup", 0);
    SetNumber(kSuiteKey + L"\\overrides\\oem", L"priority", 5);
    SetNumber(kSuiteKey + L"\\overrides\\oem\\Settings", L"DisableCultureLookup", 1);
    runOnePass();
    EXPECT_THAT(host.published(), IsEmpty());
    EXPECT_THAT(service.requests(), IsEmpty());
    EXPECT_THAT(log(), AllOf(HasSubstr(L"Culture look up already performed"),
                             HasSubstr(L"culture lookup is disabled by the partner")));
}

TEST_F(Torvik, WorkerSucceedsAtALaterPassAndThenAsksNoMore)
{
    setInterval(1);
    service.script({.status = 404}, 2);
    launchAndAnswer();

    ASSERT_TRUE(host.waitFor(kChangeState));
    while (log().find(L"Culture look up already performed") == std::wstring::npos) {
        const size_t next = sleeps.waitForSleeps(0).size() + 1;
        ASSERT_THAT(sleeps.waitForSleeps(next), SizeIs(AllOf(Ge(next), Lt(20))));
    }
    EXPECT_THAT(service.requests(), SizeIs(3));
    EXPECT_THAT(provisions(), ElementsAre(kFrenchProvision));
}

TEST_F(Torvik, WaitingWorkerSleepsInOnePieceAndWakesAtOnce)
{
    // The largest interval is more than one sleep can be asked for, so its first piece lasts some weeks.
    const std::pair<DWORD, Matcher<DWORD>> cases[] = {
        {0, AllOf(Gt(3'599'000u), Le(3'600'000u))},
        {120, AllOf(Gt(119'000u), Le(120'000u))},
        {0x80000000, Ge(0x7FFFFFFFu)},
        {0xFFFFFFFF, Ge(0x7FFFFFFFu)},
    };
    service.scriptAlways({.status = 404});
    size_t seen = 0;
    for (const auto& [interval, timeout] : cases) {
        SCOPED_TRACE(interval);
        setInterval(interval);
        launch();
        sleeps.waitForSleeps(++seen);
        host.deliver(kState);
        EXPECT_THAT(sleeps.waitForSleeps(++seen).back(), timeout);
        ASSERT_THAT(sleeps.waitForSleeps(seen + 1, 100ms), SizeIs(seen));

        // The call ends that very sleep, and nobody begins another. How long it takes is the benchmark's to say.
        const size_t wakeUps = sleeps.wakeUps();
        EXPECT_EQ(module.uninitialize(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(sleeps.wakeUps(), wakeUps + 1);
        EXPECT_THAT(sleeps.waitForSleeps(0), SizeIs(seen));
        module.shutDown();
        seen = sleeps.waitForSleeps(0).size();
    }
    EXPECT_THAT(log(), AllOf(HasSubstr(L"can't read CultureLookUpTimeout parameter using default 3600"),
                             HasSubstr(L"waiting 120 sec for the next lookup retry"),
                             HasSubstr(L"waiting 2147483647 sec for the next lookup retry")));
}

TEST_F(Torvik, StopEndsALookUpWhoseReplyTricklesIn)
{
    // The whole reply would take some 15 s, though no part of it is ever late.
    service.script({.delivery = Delivery::Trickle});
    launchAndAnswer();
    ASSERT_TRUE(service.waitForRequests(1));

    auto stopped = std::async(std::launch::async, [this] { return module.uninitialize(); });
    ASSERT_EQ(stopped.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(stopped.get(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(service.requests(), SizeIs(1)) << "a stopped look-up is not tried again";
    EXPECT_THAT(host.published(kChangeState), IsEmpty());
    EXPECT_EQ(recorded(), std::nullopt);
    EXPECT_THAT(log(), AllOf(HasSubstr(L"The request was stopped"), HasSubstr(L"The look-up was stopped"),
                             HasSubstr(L"timeout thread exiting ...")));
}

TEST_F(Torvik, StopEndsALookUpOnRequestToo)
{
    launchWithoutWorker();
    service.script({.delivery = Delivery::Trickle});
    auto lookedUp = std::async(std::launch::async, [this] { return host.deliver(kLookUp); });
    ASSERT_TRUE(service.waitForRequests(1));

    EXPECT_EQ(module.uninitialize(), MODULE_STATUS_SUCCESS);
    ASSERT_EQ(lookedUp.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(lookedUp.get(), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_THAT(host.published(), IsEmpty());

    // The module still answers what comes after the stop.
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(provisions(), ElementsAre(kFrenchProvision));
}

TEST_F(Torvik, DestroyModuleAloneEndsAPassThatIsUnderWay)
{
    service.script({.held = true});
    launchAndAnswer();
    ASSERT_TRUE(service.waitForRequests(1));

    auto destroyed = std::async(std::launch::async, [this] { return module.destroy(); });
    ASSERT_EQ(destroyed.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(destroyed.get(), MODULE_STATUS_SUCCESS);
    // The reply comes to nobody now.
    service.release();
    EXPECT_THAT(provisions(), IsEmpty());
}

// Once armed, makes the next clock read of a thread of the DLL wait until `stop` has begun and woken a sleeper: a stop
// that comes after that thread has tested its condition and before it acts on the result.
class StopAtTheNextClockRead {
public:
    StopAtTheNextClockRead(HMODULE dll, std::function<void()> stop)
        : stop_(std::move(stop)),
          clock_(dll, L"kernel32.dll", "QueryPerformanceCounter", ReadClock),
          wake_(dll, L"kernel32.dll", "WakeAllConditionVariable", Wake)
    {
        current_ = this;
    }

    void arm() { armed_ = true; }
    void waitUntilStopped() const { stopped_.wait(); }

private:
    static BOOL WINAPI ReadClock(LARGE_INTEGER* count)
    {
        if (current_->armed_.exchange(false)) {
            current_->stopping_ = true;
            current_->stop_();
            current_->woken_.wait();
            current_->stopped_.countDown();
        }
        return realClock_(count);
    }

    static void WINAPI Wake(CONDITION_VARIABLE* condition)
    {
        realWake_(condition);
        if (current_->stopping_.exchange(false))
            current_->woken_.countDown();
    }

    static inline StopAtTheNextClockRead* current_ = nullptr;
    static inline const auto realClock_ = Faltrix::FindExport<decltype(&QueryPerformanceCounter)>(
        GetModuleHandleW(L"kernel32.dll"), "QueryPerformanceCounter");
    static inline const auto realWake_ = Faltrix::FindExport<decltype(&WakeAllConditionVariable)>(
        GetModuleHandleW(L"kernel32.dll"), "WakeAllConditionVariable");

    std::function<void()> stop_;
    std::atomic<bool> armed_ = false;
    std::atomic<bool> stopping_ = false;
    Testing::Latch woken_{1};
    Testing::Latch stopped_{1};
    Testing::ImportPatch<decltype(QueryPerformanceCounter)> clock_;
    Testing::ImportPatch<decltype(WakeAllConditionVariable)> wake_;
};

// A stop that comes just as the wait between two passes runs out finds the worker about to begin a pass. The wait's
// last clock read is where it has found the flag clear and not yet ended.
TEST_F(Torvik, StopEndsThePassThatBeginsAsTheRetryWaitRunsOut)
{
    setInterval(1);
    service.script({.status = 404}, 2);
    service.script({.held = true});
    std::future<MODULE_STATUS> stopped;
    StopAtTheNextClockRead stop(
        library.handle(), [&] { stopped = std::async(std::launch::async, [this] { return module.uninitialize(); }); });
    launchAndAnswer();
    ASSERT_THAT(sleeps.waitForSleeps(2), ElementsAre(_, 1000u));

    stop.arm();
    stop.waitUntilStopped();
    EXPECT_EQ(stopped.wait_for(10s), std::future_status::ready);
    service.release();
    EXPECT_EQ(stopped.get(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(service.requests(), SizeIs(2)) << "the pass after the stop sends nothing";
    EXPECT_THAT(log(), HasSubstr(L"another lookup try ..."));
}

// DestroyModule waits for the handlers that are running, so it has to end their look-ups first: both one that the
// host never uninitialised for, and one that began after uninitialize.
TEST_F(Torvik, DestroyModuleEndsALookUpOnRequestThatIsUnderWay)
{
    for (const bool uninitializedFirst : {false, true}) {
        SCOPED_TRACE(uninitializedFirst);
        service.clearRequests();
        launchWithoutWorker();
        if (uninitializedFirst) {
            ASSERT_EQ(module.uninitialize(), MODULE_STATUS_SUCCESS);
        }
        service.script({.delivery = Delivery::Trickle});
        auto lookedUp = std::async(std::launch::async, [this] { return host.deliver(kLookUp); });
        ASSERT_TRUE(service.waitForRequests(1));

        auto destroyed = std::async(std::launch::async, [this] { return module.destroy(); });
        ASSERT_EQ(destroyed.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(destroyed.get(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(lookedUp.get(), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_THAT(service.requests(), SizeIs(1)) << "a stopped look-up is not tried again";
        EXPECT_THAT(host.published(kChangeState), IsEmpty());
        EXPECT_EQ(recorded(), std::nullopt);
    }
}

TEST_F(Torvik, HasOneWorkerAtATimeHoweverOftenItIsInitialized)
{
    service.scriptAlways({.status = 404});
    launch();
    EXPECT_EQ(module.initialize(), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(host.deliver(kChange, L"{}"), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(module.uninitialize(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(host.published(kRefresh), SizeIs(1));

    const size_t soFar = sleeps.waitForSleeps(0).size();
    EXPECT_EQ(module.initialize(), MODULE_STATUS_SUCCESS);
    EXPECT_THAT(sleeps.waitForSleeps(soFar + 1), SizeIs(soFar + 1)) << "the earlier stop must not end the new worker";
    EXPECT_THAT(host.published(kRefresh), SizeIs(2));
}

TEST_F(Torvik, LooksUpOnRequestOverOneConnectionHoweverTheReplyComes)
{
    launchWithoutWorker();
    for (const Delivery delivery : {Delivery::Plain, Delivery::Chunked, Delivery::Gzip, Delivery::Plain}) {
        SCOPED_TRACE(static_cast<int>(delivery));
        forgetLookUp();
        service.script({.delivery = delivery});
        EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(provisions(), ElementsAre(kFrenchProvision));
    }
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL) << "the look-up is recorded";
    EXPECT_THAT(log(),
                AllOf(HasSubstr(L"Culture look up already performed"), HasSubstr(L"getCultureFromBackEnd failed"),
                      HasSubstr(L"Failed to read sku from ZYLTA.ini file")));
    for (const wchar_t* value : {L"culture", L"ocsku", L"lang", L"lcid"})
        EXPECT_THAT(log(), HasSubstr(std::wstring(L"failed to read culture parameter ") + value));

    EXPECT_THAT(service.requests(), AllOf(SizeIs(4), Each(Field(&Standin::SeenRequest::target,
                                                                "/lookup/Culturesku?Source=KVX&Clientip=127.0.0.1"))));
    EXPECT_EQ(service.tlsConnections(), 1u);
}

TEST_F(Torvik, AFailedLookUpLeavesNothingBehindAndALaterOneSucceeds)
{
    const auto always = [this](const HttpReply& reply) { return [this, reply] { service.scriptAlways(reply); }; };
    const auto answer = [&](const char* code, const char* status, const char* statusCode) {
        return always({.body = std::string(R"({"SwapCultureSku":true,"CultureInfo":{"Code":")") + code +
                               R"("},"Status":")" + status + R"(","StatusCode":)" + statusCode + "}"});
    };
    const std::string lookUpUrl = Faltrix::ToNarrow(service.BaseUrl(), CP_UTF8) + "/lookup/Culturesku";
    // Anyone on the path of a plain request can answer it. Six redirects to plain http are more than a look-up sends,
    // however it tries, so only a client that follows them gets the culture, from over there.
    const auto downgrade = [this] {
        const std::string plainUrl =
            Faltrix::ToNarrow(service.BaseUrl(Standin::Listener::Plain), CP_UTF8) + "/lookup/answer";
        service.script(HttpReply::Redirect(plainUrl), 6);
        service.script({});
    };
    const std::pair<std::function<void()>, std::wstring> cases[] = {
        {always({.status = 404}), L"HttpQueryInfo dwStatus 404"},
        {always({.status = 401}), L"API failed with lResult = 1104, dwStatus = 401"},
        {always({.delivery = Delivery::Dropped}), L"QvHttpSendRequest failed"},
        {always({.delivery = Delivery::ShortBody}), L"API failed with lResult = 30"},
        {always(
             {.body = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\n{\"a\"", .delivery = Delivery::Raw}),
         L"failed to parse "},
        {always(HttpReply::Redirect(lookUpUrl)), L"API failed with lResult = 12156"},
        {downgrade, L"_Init returned error 12040"},
        {always({.body = "<html>"}), L"failed to parse <html> "},
        {answer("it-IT", "success", "200"), L"query failed status = success code = 200"},
        {answer("it-IT", "Success", "201"), L"query failed status = Success code = 201"},
        {answer("", "Success", "200"), L"Empty culture"},
        {[this] { service.installSettings(Standin::Listener::Untrusted); }, L"_Init returned error 120"},
        {[] { Standin::LookupService::InstallSecret(L"SharedSecret", L"wrong"); }, L"HttpQueryInfo dwStatus 403"},
    };

    launchWithoutWorker();
    for (const auto& [breakService, line] : cases) {
        SCOPED_TRACE(PrintToString(line));
        forgetLookUp();
        const size_t logged = log().size();
        breakService();
        EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_EQ(recorded(), std::nullopt);
        EXPECT_THAT(host.published(), IsEmpty());
        EXPECT_THAT(log().substr(logged), HasSubstr(line));

        service.clearScript();
        service.installSettings();
        EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_SUCCESS);
        EXPECT_THAT(provisions(), ElementsAre(kFrenchProvision));
    }
    EXPECT_THAT(service.requests(), Each(Field(&Standin::SeenRequest::listener, Standin::Listener::Secure)));
}

TEST_F(Torvik, SendsNothingWithoutAnHttpsAddress)
{
    launchWithoutWorker();
    service.installSettings(Standin::Listener::Plain);
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
    Standin::DeleteValue(kSuiteKey + L"\\PublicApi", L"BaseUrl");
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);

    EXPECT_THAT(service.requests(), IsEmpty());
    EXPECT_THAT(log(), AllOf(HasSubstr(L"BaseUrl is not an https address"), HasSubstr(L"BaseUrl cannot be read"),
                             Not(HasSubstr(L"GET URL"))));
}

TEST_F(Torvik, RecordsAnAnswerThatLeadsToNoPublication)
{
    launchWithoutWorker();
    service.setCulture({.code = "nl-NL", .swap = false});
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(recorded(), L"nl-NL");
    EXPECT_THAT(host.published(), IsEmpty());

    forgetLookUp();
    service.setCulture({});
    Standin::Faults faults;
    faults.failEvery("Tarnel::publish");
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(recorded(), L"fr-FR");
}

// A culture that the store gives back damaged or not at all would never end the look-ups, and each pass would publish
// the change again.
TEST_F(Torvik, NoPassRecordsOrPublishesACultureTooLongToReadBack)
{
    setInterval(1);
    service.setCulture({.code = std::string(260, 'x')});
    launchAndAnswer();
    ASSERT_TRUE(service.waitForRequests(3));
    EXPECT_EQ(module.shutDown(), MODULE_STATUS_SUCCESS);

    EXPECT_THAT(provisions(), IsEmpty());
    EXPECT_EQ(recorded(), std::nullopt);
    EXPECT_THAT(log(), HasSubstr(L"value too long for culture"));
}

TEST_F(Torvik, RecordsAndPublishesOnlyWhatTheStoreGivesBackWhole)
{
    const std::wstring longest(259, L'x');
    // Best fitted, it would be stored as "fr".
    const std::wstring fullwidth = L"\uFF46\uFF52";
    const std::wstring cyrillic = L"\u0440\u0443";
    const struct {
        std::wstring culture;
        std::wstring domain = L"fr.example";
        std::wstring lang = L"fr";
        std::wstring sku = L"S1";
        // Empty when every value is taken.
        std::wstring refusal = {};
    } cases[] = {
        {.culture = longest},
        {.culture = L"de-\u00C9\u20AC", .domain = L"\u00E9.example", .lang = longest, .sku = longest},
        {.culture = longest + L'x', .refusal = L"value too long for culture"},
        {.culture = std::wstring(300'000, L'x'), .refusal = L"value too long for culture"},
        {.culture = cyrillic + L"-RU", .refusal = L"value not representable in code page for culture"},
        {.culture = L"zh-\u4E2D", .refusal = L"value not representable in code page for culture"},
        {.culture = fullwidth + L"-FR", .refusal = L"value not representable in code page for culture"},
        {.culture = L"fr-FR",
         .domain = fullwidth + L".example",
         .refusal = L"value not representable in code page for domain"},
        {.culture = L"fr-FR", .lang = cyrillic, .refusal = L"value not representable in code page for lang"},
        {.culture = L"fr-FR", .sku = longest + L'x', .refusal = L"value too long for sku"},
        {.culture = L"fr-FR", .sku = L"S\u4E2D", .refusal = L"value not representable in code page for sku"},
    };
    const auto utf8 = [](const std::wstring& text) { return Faltrix::ToNarrow(text, CP_UTF8); };

    launchWithoutWorker();
    for (const auto& test : cases) {
        SCOPED_TRACE(PrintToString(test.culture.substr(0, 20)) + " " + PrintToString(test.refusal));
        const bool taken = test.refusal.empty();
        const auto expectOutcome = [&](MODULE_STATUS status, MODULE_STATUS refusedStatus) {
            if (taken) {
                EXPECT_EQ(status, MODULE_STATUS_SUCCESS);
                EXPECT_THAT(provisions(), ElementsAre(HasSubstr(LR"("applang" : ")" + test.culture + L'"')));
                EXPECT_EQ(recorded(), test.culture);
            } else {
                EXPECT_EQ(status, refusedStatus);
                EXPECT_THAT(host.published(), IsEmpty());
                EXPECT_EQ(recorded(), std::nullopt);
            }
        };

        forgetLookUp();
        const size_t logged = log().size();
        service.setCulture({.code = utf8(test.culture),
                            .language = utf8(test.lang),
                            .domain = utf8(test.domain),
                            .sku = utf8(test.sku)});
        expectOutcome(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
        // The next look-up asks no more once one is recorded, and one that is not leaves it to ask again.
        EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_THAT(provisions(), SizeIs(taken ? 1 : 0));
        EXPECT_THAT(log().substr(logged), HasSubstr(taken ? L"Culture look up already performed" : test.refusal));

        forgetLookUp();
        const std::wstring change = L"{\"culture\":\"" + test.culture + L"\",\"lcid\":\"1036\",\"domain\":\"" +
                                    test.domain + L"\",\"lang\":\"" + test.lang + L"\",\"sku\":\"" + test.sku + L"\"}";
        expectOutcome(host.deliver(kChange, change), MODULE_STATUS_SUCCESS);
    }

    // Without a change only the culture is recorded, and only the culture has to be read back.
    for (const auto& [culture, domain] :
         {std::pair<std::wstring, std::wstring>(L"fr-FR", cyrillic), {cyrillic, L"fr.example"}}) {
        forgetLookUp();
        service.setCulture({.code = utf8(culture), .domain = utf8(domain), .swap = false});
        EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_UNSUCCESSFUL);
        EXPECT_EQ(recorded(), culture == cyrillic ? std::nullopt : std::optional<std::wstring>(culture));
    }
    EXPECT_THAT(host.published(), IsEmpty());
}

TEST_F(Torvik, TakesAStoredReplyInPlaceOfTheService)
{
    SetText(kSuiteKey, L"culture_lookup_in",
            LR"({"CultureInfo":{"Code":"it-IT","Lcid":-5},"SwapCultureSku":true,"Status":"Success","StatusCode":200})");
    runOnePass();
    EXPECT_THAT(service.requests(), IsEmpty());
    EXPECT_THAT(
        provisions(),
        ElementsAre(EndsWith(LR"("applang" : "it-IT","lcid" : "-5","website" : "","lang" : "","ocsku" : ""}] })")));
}

TEST_F(Torvik, TakesOnlyAMissingSkuFromThePartnersFileAndNoNumberForText)
{
    SetText(kSuiteKey + L"\\OEM", L"buildkey", L"B1");
    SetText(kSuiteKey + L"\\AppInfo\\Substitute", L"lcid", L"1033");
    SetText(L"SOFTWARE\\Velcor\\OemInfo\\substitute", L"terms", L"2");
    Standin::WriteFileBytes(L"C:\\Program Files\\Velcor\\KVX\\oeminfo\\B1\\ZYLTA.ini",
                            "[1033_terms_2]\r\nsku=OEM-9\r\n");
    SetNumber(kQueryKey, L"lcid", 1033);
    SetNumber(kSuiteKey, L"culture_lookup", 1);

    runOnePass();
    EXPECT_EQ(Standin::GetText(kQueryKey, L"ocsku"), L"OEM-9");
    EXPECT_THAT(service.requests(),
                ElementsAre(Field(&Standin::SeenRequest::target, EndsWith("Clientip=127.0.0.1&sku=OEM-9"))));

    // Only an absent SKU is looked for: one that is there, even empty, is sent as it is.
    SetText(kQueryKey, L"ocsku", L"");
    forgetLookUp();
    runOnePass();
    EXPECT_EQ(Standin::GetText(kQueryKey, L"ocsku"), L"");
    EXPECT_THAT(service.requests(),
                ElementsAre(_, Field(&Standin::SeenRequest::target, EndsWith("Clientip=127.0.0.1&sku="))));
}

// Stored damaged, the SKU would be sent with every later look-up.
TEST_F(Torvik, TakesNoPartnerSkuThatTheStoreWouldDamage)
{
    SetText(kSuiteKey + L"\\OEM", L"buildkey", L"B1");
    SetText(kSuiteKey + L"\\AppInfo\\Substitute", L"lcid", L"1033");
    SetText(L"SOFTWARE\\Velcor\\OemInfo\\substitute", L"terms", L"2");
    const auto writeUtf16Ini = [](const std::wstring& sku) {
        const std::wstring text = L"\uFEFF[1033_terms_2]\r\nsku=" + sku + L"\r\n";
        Standin::WriteFileBytes(L"C:\\Program Files\\Velcor\\KVX\\oeminfo\\B1\\ZYLTA.ini",
                                {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)});
    };
    launchWithoutWorker();

    writeUtf16Ini(L"OEM-\u4E2D\u0420");
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(Standin::GetText(kQueryKey, L"ocsku"), std::nullopt);
    EXPECT_THAT(service.requests(), ElementsAre(Field(&Standin::SeenRequest::target, EndsWith("Clientip=127.0.0.1"))));
    EXPECT_THAT(log(), AllOf(HasSubstr(L"value not representable in code page for ocsku"),
                             HasSubstr(L"Failed to read sku from ZYLTA.ini file"),
                             HasSubstr(L"failed to read culture parameter ocsku")));

    forgetLookUp();
    writeUtf16Ini(L"OEM-\u00C9");
    EXPECT_EQ(host.deliver(kLookUp), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(Standin::GetText(kQueryKey, L"ocsku"), L"OEM-\u00C9");
    EXPECT_THAT(service.requests(),
                ElementsAre(_, Field(&Standin::SeenRequest::target, EndsWith("Clientip=127.0.0.1&sku=OEM-%C3%89"))));
}

TEST_F(Torvik, PublishesTheValuesItIsGivenForTheProductsItCanRead)
{
    Standin::ListProduct(L"XTCE");
    subscriptions.addProduct(L"YLD", {{L"app_code", L"never read"}});
    subscriptions.addProduct(L"QPT", {{L"appid", L"33"}});
    launchWithoutWorker();

    EXPECT_EQ(host.deliver(kChange, LR"({"sku":"","lang":"\n","domain":"a\"b\\c","lcid":"%s","culture":"de-DE"})"),
              MODULE_STATUS_SUCCESS);
    EXPECT_THAT(provisions(),
                ElementsAre(LR"({ "provision_list":[{"app_code":"rqa;jvb;","appid" : "11;22;33;","applang" : "de-DE",)"
                            LR"("lcid" : "%s","website" : "a\"b\\c","lang" : "\n","ocsku" : ""}] })"));
    EXPECT_EQ(recorded(), L"de-DE");
    EXPECT_THAT(log(), AllOf(HasSubstr(L"products = RQA;JVB;XTCE;YLD;QPT; appids = 11;22;33;, app_codes = rqa;jvb;"),
                             HasSubstr(L"Failed on IQvSubMgr::GetSubInfo hr = 0, varRet.lVal = 1b59"),
                             HasSubstr(L"Failed on IQvSubMgr::GetProperty appid hr = 0 "),
                             HasSubstr(L"Failed on IQvSubMgr::GetProperty appcode hr = 0 ")));
    EXPECT_EQ(subscriptions.liveObjects(), 0);
}

TEST_F(Torvik, AChangeThatCannotBeMadeIsNotRecorded)
{
    launchWithoutWorker();
    for (const wchar_t* payload : {L"", L"{", L"[]"})
        EXPECT_EQ(host.deliver(kChange, payload), MODULE_STATUS_UNSUCCESSFUL) << payload;
    for (const wchar_t* payload : {LR"({"culture":"de-DE","lcid":1031,"domain":"d","lang":"de","sku":"S"})",
                                   LR"({"culture":"de-DE","lcid":"1031","domain":"d","lang":"de"})"})
        EXPECT_EQ(host.deliver(kChange, payload), MODULE_STATUS_SUCCESS) << payload;

    for (const char* call : {Standin::SubscriptionCall::kCreateInstance, "Tarnel::publish"}) {
        Standin::Faults faults;
        faults.failEvery(call);
        EXPECT_EQ(host.deliver(kChange, kGermanChange), MODULE_STATUS_UNSUCCESSFUL) << call;
    }
    Standin::DeleteKey(kSuiteKey + L"\\Settings\\ApplicationInfo");
    EXPECT_EQ(host.deliver(kChange, kGermanChange), MODULE_STATUS_UNSUCCESSFUL);

    EXPECT_THAT(host.published(), IsEmpty());
    EXPECT_EQ(recorded(), std::nullopt);
    EXPECT_THAT(log(), AllOf(HasSubstr(L"no lcid in {"), HasSubstr(L"no sku in {"), HasSubstr(L"Failed QueryAppList 0"),
                             HasSubstr(L"Failed on IQvSubMgr::QvCreateInstanceNoAuthhr = 80004005")));
}

TEST_F(Torvik, KeepsSecretsOutOfTheLog)
{
    launchWithoutWorker();
    service.script({.headers = {{"Set-Cookie", "session=COOKIE-VALUE"}}, .body = R"({"product_key":"KEY-VALUE"})"});
    service.script({.body = R"({"product_key":"KEY-VALUE",)"});
    for (int lookUp = 0; lookUp < 3; ++lookUp)
        host.deliver(kLookUp);
    host.deliver(kChange, LR"({"product_key":"KEY-VALUE"})");
    host.deliver(kChange, LR"({"product_key":"KEY-VALUE",)");

    std::vector<std::wstring> secrets = {service.appKey(), service.sharedSecret(), L"COOKIE-VALUE", L"KEY-VALUE"};
    const auto requests = service.requests();
    ASSERT_THAT(requests, AllOf(SizeIs(3), Each(Field(&Standin::SeenRequest::tokenValid, true))));
    for (const Standin::SeenRequest& request : requests)
        secrets.push_back(Faltrix::ToWide(*request.header("VerificationToken"), CP_UTF8));

    const std::wstring text = log();
    EXPECT_THAT(text, AllOf(HasSubstr(L"http header: "), HasSubstr(L"API response:"), HasSubstr(L"no culture in ")));
    for (const std::wstring& secret : secrets)
        EXPECT_THAT(text, Not(HasSubstr(secret)));
}

// The threads of this process whose code begins in `module`.
std::vector<Faltrix::UniqueHandle> ThreadsStartedIn(HMODULE module)
{
    using QueryThread = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    constexpr int kStartAddress = 9;
    const auto query = Faltrix::FindExport<QueryThread>(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread");
    std::vector<Faltrix::UniqueHandle> threads;
    const Faltrix::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot.get(), &entry); more; more = Thread32Next(snapshot.get(), &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId())
            continue;
        Faltrix::UniqueHandle thread(OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
        void* start = nullptr;
        MEMORY_BASIC_INFORMATION memory{};
        if (thread && query(thread.get(), kStartAddress, &start, sizeof start, nullptr) == 0 &&
            VirtualQuery(start, &memory, sizeof memory) && memory.AllocationBase == module)
            threads.push_back(std::move(thread));
    }
    return threads;
}

// Under Wine, closing the request does not end a call that waits for the headers, so its helper is still there when
// the host lets the DLL go.
TEST(TorvikLibrary, StaysLoadedForAHelperLeftWaitingAndGoesWhenItsCallReturns)
{
    Standin::EnableFileLog();
    Standin::InstallQvUtil();
    Standin::LookupService service;
    Standin::Host host;
    SetNumber(kSuiteKey + L"\\Settings", L"DisableCultureLookup", 1);
    std::optional<Standin::ModuleLibrary> library(std::in_place, Standin::BuiltFile(L"bin\\Torvik.dll"));
    const HMODULE loaded = library->handle();
    {
        Standin::HostedModule module(*library, L"Torvik");
        ASSERT_EQ(module.launch(), MODULE_STATUS_SUCCESS);
        service.script({.held = true});
        auto lookedUp = std::async(std::launch::async, [&] { return host.deliver(kLookUp); });
        ASSERT_TRUE(service.waitForRequests(1));
        EXPECT_EQ(module.shutDown(), MODULE_STATUS_SUCCESS);
        EXPECT_EQ(lookedUp.get(), MODULE_STATUS_UNSUCCESSFUL);
    }
    const std::vector<Faltrix::UniqueHandle> helpers = ThreadsStartedIn(loaded);
    ASSERT_THAT(helpers, SizeIs(1));

    library.reset();
    EXPECT_EQ(GetModuleHandleW(L"Torvik.dll"), loaded);
    service.release();
    ASSERT_EQ(WaitForSingleObject(helpers[0].get(), 20'000), WAIT_OBJECT_0);
    EXPECT_EQ(GetModuleHandleW(L"Torvik.dll"), nullptr);
}

} // namespace
