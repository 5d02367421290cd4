#include "suite/apps/AppInfoReg.h"

#include "standins/subscription/SubscriptionManager.h"
#include "suite/registry/QvRegStorage.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::ElementsAreArray;

const std::wstring kListKey = L"SOFTWARE\\Velcor\\KVX\\Settings\\ApplicationInfo";

std::vector<std::wstring> ArrayForm(CAppInfoReg&& appInfo)
{
    AppList products;
    EXPECT_EQ(appInfo.QueryAppList(products), 0u);
    return {products.begin(), products.end()};
}

TEST(AppInfoReg, ListsTheKnownCodesByRankAndTheOthersAsEnumerated)
{
    std::vector<std::wstring> codes = {L"KVX", L"RQA", L"JVB", L"XTCE", L"yld", L"qpt", L"GWP", L"HNZ", L"AAA"};
    // Enough of equal rank for an unstable sort to show.
    for (int number = 10; number < 50; ++number)
        codes.push_back(L"P" + std::to_wstring(number));
    for (const std::wstring& code : codes)
        Standin::ListProduct(code);

    EXPECT_THAT(ArrayForm(CAppInfoReg::ForLocalMachine()), ElementsAreArray(codes));

    std::vector<std::wstring> appended = {L"kept"};
    EXPECT_TRUE(CAppInfoReg::ForLocalMachine().QueryAppList(appended));
    codes.insert(codes.begin(), L"kept");
    EXPECT_EQ(appended, codes);

    EXPECT_TRUE(ProductCodeRank(L"HNZ", nullptr));
    EXPECT_FALSE(ProductCodeRank(nullptr, L"AAA"));
}

TEST(AppInfoReg, AMissingKeyIsAnEmptyList)
{
    Testing::LogCapture log;
    DWORD count = 1;
    wchar_t* stale = nullptr;
    wchar_t** list = &stale;
    EXPECT_EQ(CAppInfoReg::ForLocalMachine().QueryAppList(&count, &list), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_THAT(log.texts(LOG_NORMAL),
                ElementsAre(L"\r\n", L"Enter QueryAppList()", L"..Try to read App Info list from " + kListKey,
                            L"..Empty AppInfo List", L"Leave QueryAppList(). Return Code: 0"));
}

TEST(AppInfoReg, ReportsWhatKeepsItFromReading)
{
    Testing::LogCapture log;
    AppList products;
    std::vector<std::wstring> codes;
    CAppInfoReg withoutStorage(nullptr, {});
    CAppInfoReg withoutRoot(std::make_unique<CQvRegStorage>(), {});

    EXPECT_EQ(withoutRoot.QueryAppList(nullptr, nullptr), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(withoutStorage.QueryAppList(products), DWORD{ERROR_INVALID_HANDLE});
    EXPECT_EQ(withoutRoot.QueryAppList(products), DWORD{ERROR_BADKEY});
    EXPECT_FALSE(withoutRoot.QueryAppList(codes));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"..pdwAppCount or pppAppIDList is NULL", L"..Storage object isn't initialized",
                            L"..Failed to get list from " + kListKey, L"..Failed to get list from " + kListKey));
    for (const Testing::LogEntry& entry : log.entries())
        EXPECT_EQ(entry.source + L' ' + entry.function, L"QvObjReg_Helper CAppInfoReg::QueryAppList");
}

TEST(AppInfoReg, OnlyTheArrayFormWaitsForTheMutexAndItGivesItBack)
{
    Standin::ListProduct(L"RQA");
    const Faltrix::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, L"Global\\925307EC846D458b9B0CFDA691F052A4"));

    auto vectorForm = std::async(std::launch::async, [] {
        std::vector<std::wstring> codes;
        return CAppInfoReg::ForLocalMachine().QueryAppList(codes);
    });
    EXPECT_EQ(vectorForm.wait_for(5s), std::future_status::ready);

    auto arrayForm = std::async(std::launch::async, [] { return ArrayForm(CAppInfoReg::ForLocalMachine()); });
    EXPECT_EQ(arrayForm.wait_for(200ms), std::future_status::timeout);
    ReleaseMutex(mutex.get());
    EXPECT_THAT(arrayForm.get(), ElementsAre(L"RQA"));

    // A thread that had ended without releasing it would have left it abandoned.
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 5000), WAIT_OBJECT_0);
    ReleaseMutex(mutex.get());
}

TEST(AppInfoReg, TheArrayFormReadsAnywayWhenTheMutexIsNotGivenUp)
{
    Standin::ListProduct(L"RQA");
    const Faltrix::UniqueHandle held(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    const Faltrix::UniqueHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // It lets go once the reader is done, or when a reader that waits for good has had long enough to show it.
    std::thread holder([&] {
        const Faltrix::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kAppListMutexName));
        if (WaitForSingleObject(mutex.get(), 10'000) != WAIT_OBJECT_0)
            return;
        SetEvent(held.get());
        WaitForSingleObject(done.get(), 30'000);
        ReleaseMutex(mutex.get());
    });
    ASSERT_EQ(WaitForSingleObject(held.get(), 10'000), WAIT_OBJECT_0);

    const auto start = std::chrono::steady_clock::now();
    EXPECT_THAT(ArrayForm(CAppInfoReg::ForLocalMachine()), ElementsAre(L"RQA"));
    const auto waited = std::chrono::steady_clock::now() - start;
    SetEvent(done.get());
    holder.join();
    EXPECT_GE(waited, 6900ms);
    EXPECT_LT(waited, 20s);
}

} // namespace
