#include "suite/http/HttpSessionCache.h"

#include "foundation/win/Module.h"
#include "standins/machine/Machine.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/support/ResourceUsage.h"

#include <future>

using namespace testing;
using namespace Testing;

namespace {

// Its handles are the addresses of counters, which count the closings.
CacheSessionEntry CountingSession(int& closings)
{
    const HttpHandleCloser closer{[](void* counter) -> BOOL { return ++*static_cast<int*>(counter); }};
    return {HttpHandle(&closings, closer), HttpHandle(&closings, closer)};
}

TEST(HttpSessionCache, LendsASessionOnlyForItsOwnServerAndToOneUserAtATime)
{
    const HttpServer server{L"host", 4, 443};
    int closings = 0;
    {
        HttpSessionCache cache;
        CachedSession borrowed = cache.AddToCache(server, CountingSession(closings));
        EXPECT_FALSE(cache.GetCache(server));

        cache.FreeCacheEntry(borrowed);
        for (const HttpServer& other : {HttpServer{L"HOST", 4, 443}, {L"host", 3, 443}, {L"host", 4, 444}})
            EXPECT_FALSE(cache.GetCache(other));
        EXPECT_TRUE(cache.GetCache(server));
        EXPECT_FALSE(cache.GetCache(server));
        EXPECT_EQ(closings, 0);
    }
    EXPECT_EQ(closings, 2);
}

TEST(HttpSessionCache, LeavesTheBusySessionOfADroppedServerToItsLastUser)
{
    const HttpServer dropped{L"dropped", 4, 443}, kept{L"kept", 4, 443};
    int idleClosings = 0, busyClosings = 0, keptClosings = 0;
    HttpSessionCache cache;
    CachedSession idle = cache.AddToCache(dropped, CountingSession(idleClosings));
    CachedSession busy = cache.AddToCache(dropped, CountingSession(busyClosings));
    CachedSession other = cache.AddToCache(kept, CountingSession(keptClosings));
    cache.FreeCacheEntry(idle);

    cache.RemoveServerEntry(dropped);
    EXPECT_THAT(std::tie(idleClosings, busyClosings), FieldsAre(2, 0));

    cache.FreeCacheEntry(busy);
    EXPECT_EQ(busyClosings, 2);
    EXPECT_FALSE(cache.GetCache(kept));
    cache.FreeCacheEntry(other);
    EXPECT_TRUE(cache.GetCache(kept));
    EXPECT_EQ(keptClosings, 0);
}

class SessionReuse : public BothTransportsFixture {};
ON_BOTH_TRANSPORTS(SessionReuse);

TEST_P(SessionReuse, RepeatedRequestsShareOneConnectionAndLeakNothing)
{
    for (int i = 0; i < 3; ++i)
        fetch({});
    EXPECT_EQ(service.tlsConnections(), 1u);
    const std::wstring port = url(L"").substr(std::size(L"https://localhost"));
    EXPECT_THAT(log.texts(), Contains(pick(L"*** WinInetcache.GetCache Found cache for localhost...4...",
                                           L"*** WinHttpHcache.GetCache Found cache for localhost...2...") +
                                      port + L" ")
                                 .Times(2));
    EXPECT_THAT(log.texts(), Contains(pick(L"*** WinInetcache.GetCache Did not Find cache for localhost...4...",
                                           L"*** WinHttpHcache.GetCache Did not Find cache for localhost...2...") +
                                      port)
                                 .Times(1));
    EXPECT_THAT(
        log.texts(),
        Contains(pick(L"CQvHttp::SendRequest called with url ", L"CQvHttpH::SendRequest called with url ") + url())
            .Times(3));

    const auto usageAfter = [&](int requests) {
        for (int i = 0; i < requests; ++i) {
            service.script(HttpReply::Redirect("/next"));
            fetch({});
            log.clear();
        }
        return std::pair(HeapBytesInUse(), OpenHandleCount());
    };
    const auto before = usageAfter(3);
    EXPECT_EQ(usageAfter(20), before);
}

TEST_P(SessionReuse, ARequestThatWaitsHoldsNoOtherUp)
{
    service.script({.body = "slow", .held = true});
    auto slow = std::async(std::launch::async, [] {
        QvHttpResponseRef answer;
        return QvHttpSendRequest(url().c_str(), nullptr, answer.GetAddressOf()) ? "" : ReadBody(*answer.Get());
    });
    EXPECT_TRUE(service.waitForRequests(1));

    EXPECT_EQ(fetch({.body = "quick"}), "quick");
    QvHttpCloseCachedSessions();
    service.release();
    EXPECT_EQ(slow.get(), "slow");
}

TEST_P(SessionReuse, ADllWithACachedSessionUnloads)
{
    service.scriptAlways({.body = ""});
    const std::wstring path = Standin::StagedFile(L"FetchLibrary.dll");
    for (int cycle = 0; cycle < 2; ++cycle) {
        Faltrix::UniqueModule library(LoadLibraryW(path.c_str()));
        ASSERT_TRUE(library);
        const auto fetchOver = Faltrix::FindExport<DWORD (*)(const wchar_t*, BOOL)>(library.get(), "Fetch");
        EXPECT_EQ(fetchOver(url().c_str(), GetParam()), 0u);
        library.reset();
        EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
    }
}

class ProcessExit : public HttpFixture {};

TEST_F(ProcessExit, IsNotHeldUpByTheCachedSessionsOfADll)
{
    service.scriptAlways({.body = ""});
    std::wstring command = L"rundll32.exe \"" + Standin::StagedFile(L"FetchLibrary.dll") + L"\",FetchAndExit " + url();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started;
    ASSERT_TRUE(
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started));
    const Faltrix::UniqueHandle process(started.hProcess), thread(started.hThread);

    ASSERT_EQ(WaitForSingleObject(process.get(), 60'000), WAIT_OBJECT_0);
    DWORD fetches = 0;
    GetExitCodeProcess(process.get(), &fetches);
    EXPECT_EQ(fetches, 2u);
}

} // namespace
