#include "suite/subdb/SubDB.h"

#include "standins/common/Faults.h"
#include "standins/subscription/SubscriptionManager.h"
#include "suite/apps/AppInfoReg.h"
#include "suite/subdb/ProductSubscription.h"
#include "suite/subdb/SubscriptionInfo.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

#include <sddl.h>

#include <set>

namespace {

using namespace SimpleSubDBInterface;
using namespace Standin;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

using Places = std::set<std::pair<std::wstring, std::wstring>>;

const std::pair<std::wstring, std::wstring> kListReader = {L"QvObjReg_Helper", L"CAppInfoReg::QueryAppList"};

// The source and function of each line, once each.
Places PlacesOf(const Testing::LogCapture& log)
{
    Places places;
    for (const Testing::LogEntry& entry : log.entries())
        places.emplace(entry.source, entry.function);
    return places;
}

// Worked out by Windows, not by the C library.
int64_t LocalMidnight(WORD year, WORD month, WORD day)
{
    const SYSTEMTIME local{year, month, 0, day, 0, 0, 0, 0};
    SYSTEMTIME universal{};
    FILETIME time{};
    EXPECT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
                SystemTimeToFileTime(&universal, &time));
    return (int64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime) / 10'000'000 - 11'644'473'600;
}

class SubscriptionTest : public testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(manager.liveObjects(), 0); }

    SubscriptionManager manager;
};

class SubDB : public SubscriptionTest {
protected:
    Faltrix::ComInitScope apartment;
    Testing::LogCapture log;
    std::wstring text = L"untouched";
    std::map<std::wstring, std::wstring> texts;
};

using SubscriptionInfo = SubscriptionTest;

TEST_F(SubDB, FindsNothingWithoutProducts)
{
    EXPECT_EQ(GetSubDBString(L"accnt_id", text), S_FALSE);
    EXPECT_EQ(text, L"untouched");
    EXPECT_EQ(GetSubDBStringMap(L"accnt_id", texts), S_OK);
    EXPECT_THAT(texts, IsEmpty());
    EXPECT_EQ(GetSubDBLatestDate(L"settings"), -1);
}

TEST_F(SubDB, PassesOverProductsWithoutTheText)
{
    ListProduct(L"KVX");
    manager.addProduct(L"RQA");
    manager.addProduct(L"JVB");
    manager.setNumberProperty(L"JVB", L"accnt_id", 7);
    manager.addProduct(L"HNZ", {{L"accnt_id", L"first by rank"}});
    manager.addProduct(L"AAA", {{L"accnt_id", L""}});

    EXPECT_EQ(GetSubDBString(L"accnt_id", text), S_OK);
    EXPECT_EQ(text, L"first by rank");
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"IQvSubMgr::GetSubInfo for 'KVX' failed: result=0x0 resultVariant=0x1B59"));
    EXPECT_THAT(log.texts(LOG_WARNING),
                ElementsAre(L"IQvSubInfo::GetProperty(accnt_id) failed: result=0x0 vtResult=0x1B59",
                            L"IQvSubInfo::GetProperty(accnt_id) failed: result=0x0 vtResult=0x1B58"));
    EXPECT_TRUE(log.mentions(L"IQvSubInfo::GetProperty(accnt_id) returned 'first by rank'"));
    EXPECT_EQ(PlacesOf(log), (Places{kListReader, {L"SubDB", L"SimpleSubDBInterface::GetSubDBString"}}));

    log.clear();
    EXPECT_EQ(GetSubDBStringMap(L"accnt_id", texts), S_OK);
    EXPECT_THAT(texts, ElementsAre(Pair(L"AAA", L""), Pair(L"HNZ", L"first by rank")));
    EXPECT_THAT(log.texts(LOG_NORMAL), testing::Not(testing::Contains(testing::HasSubstr(L"returned"))));
    EXPECT_EQ(PlacesOf(log), (Places{kListReader, {L"SubDB", L"SimpleSubDBInterface::GetSubDBStringMap"}}));
}

TEST_F(SubDB, KeepsTheProductKeyOutOfTheLog)
{
    manager.addProduct(L"RQA", {{L"product_key", L"SECRET"}});
    EXPECT_EQ(GetSubDBString(L"product_key", text), S_OK);
    EXPECT_EQ(text, L"SECRET");
    EXPECT_FALSE(log.mentions(L"SECRET"));
}

TEST_F(SubDB, LogsEachCallThatFails)
{
    manager.addProduct(L"RQA", {{L"trial", L"1"}});
    const std::tuple<const char*, HRESULT, const wchar_t*> cases[] = {
        {SubscriptionCall::kCreateInstance, E_FAIL, L"QvCreateInstanceNoAuth(IID_IQvSubMgr) failed: 0x80004005"},
        {SubscriptionCall::kGetSubInfo, S_FALSE, L"GetSubInfo for 'RQA' failed: result=0x80004005 resultVariant=0x0"},
        {SubscriptionCall::kQuerySubInfo, S_FALSE, L"QI for IQvSubInfo failed: 0x80004002"},
        {SubscriptionCall::kGetProperty, S_FALSE, L"GetProperty(trial) failed: result=0x80004005 vtResult=0x0"},
    };
    for (const auto& [call, result, line] : cases) {
        SCOPED_TRACE(call);
        Faults faults;
        faults.failEvery(call);
        EXPECT_EQ(GetSubDBString(L"trial", text), result);
        EXPECT_EQ(text, L"untouched");
        EXPECT_TRUE(log.mentions(line));
    }
}

TEST_F(SubDB, FailsWhenTheProductListCannotBeRead)
{
    manager.addProduct(L"RQA", {{L"trial", L"1"}});
    Faltrix::UniqueKey list;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kAppListKey, 0, KEY_ALL_ACCESS, list.put()), 0);
    const auto setAccess = [&](const wchar_t* sddl) {
        Faltrix::UniqueLocal<void> descriptor;
        ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor.put(), nullptr);
        EXPECT_EQ(RegSetKeySecurity(list.get(), DACL_SECURITY_INFORMATION, descriptor.get()), 0);
    };

    // Only its access may be changed.
    setAccess(L"D:(A;;RCWD;;;WD)");
    EXPECT_EQ(GetSubDBString(L"trial", text), E_FAIL);
    EXPECT_EQ(GetSubDBStringMap(L"trial", texts), E_FAIL);
    setAccess(L"D:(A;;KA;;;WD)");

    EXPECT_EQ(text, L"untouched");
    EXPECT_THAT(texts, IsEmpty());
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"..Failed to get list from " + std::wstring(kAppListKey), L"QueryAppList failed",
                            L"..Failed to get list from " + std::wstring(kAppListKey), L"QueryAppList failed"));
}

TEST_F(SubDB, ReadsAnAnswerByOtherRulesThanTheModules)
{
    manager.addProduct(L"RQA", {{L"lang", L"de"}});
    const auto foundByModules = [] {
        Faltrix::ComPtr<IQvSubMgr> server;
        return SUCCEEDED(CreateSubscriptionManager(server)) &&
               ProductSubscription(*server.Get(), L"RQA").GetProperty(L"lang").text == L"de";
    };

    manager.setBehaviour({.statusAsText = true});
    EXPECT_EQ(GetSubDBString(L"lang", text), S_OK);
    EXPECT_FALSE(foundByModules());

    manager.setBehaviour({.propertyResult = S_FALSE});
    EXPECT_EQ(GetSubDBString(L"lang", text), S_FALSE);
    EXPECT_TRUE(foundByModules());
}

TEST_F(SubDB, TakesTheGreatestTextAsTheLatestDate)
{
    const struct {
        std::wstring first;
        std::wstring second;
        int64_t time;
        std::vector<std::wstring> errors;
    } cases[] = {
        {L"20230115", L"20231231", LocalMidnight(2023, 12, 31), {}},
        {L"20400701 noon", L"20231231", LocalMidnight(2040, 7, 1), {}},
        {L"18991231", L"", -1, {L"sysTime < 1900"}},
        {L"20230115", L"never", -1, {L"Date parse failed"}},
        {L"202301", L"", -1, {L"Date parse failed"}},
        {L"", L"", -1, {L"Date string empty"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        log.clear();
        manager.addProduct(L"RQA", {{L"settings", test.first}});
        manager.addProduct(L"YLD", {{L"settings", test.second}});
        EXPECT_EQ(GetSubDBLatestDate(L"settings"), test.time);
        EXPECT_EQ(log.texts(LOG_ERROR), test.errors);
    }
}

TEST_F(SubscriptionInfo, CondensesTheProperties)
{
    const struct {
        SubscriptionManager::Properties properties;
        std::array<bool, 3> trialRegisteredNotFlagged;
    } cases[] = {
        {{}, {false, false, false}},
        {{{L"trial", L"12"}, {L"accnt_id", L"42"}, {L"flags", L"1"}}, {true, true, true}},
        {{{L"trial", L"0"}, {L"accnt_id", L""}, {L"flags", L"3"}}, {false, false, false}},
        {{{L"trial", L"yes"}, {L"flags", L"2"}}, {false, false, true}},
        {{{L"flags", L""}}, {false, false, false}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        manager.addProduct(L"RQA", test.properties);
        CSubscriptionInfo info;
        EXPECT_EQ(info.Load(), S_OK);
        EXPECT_EQ((std::array{info.trial, info.registered, info.notFlagged}), test.trialRegisteredNotFlagged);
        EXPECT_EQ(info.settingsDate, -1);
    }
}

TEST_F(SubscriptionInfo, TakesTheDatesAndEventsAndFreesThem)
{
    manager.addProduct(L"RQA", {{L"settings", L"20240229"}, {L"extended_expiry_dt", L"20250301"}});
    manager.setBehaviour({.value1 = 11, .value2 = 12, .kind = 13, .flag1 = 0, .value3 = 14, .flag2 = 200});

    CSubscriptionInfo info;
    ASSERT_EQ(info.Load(), S_OK);
    EXPECT_EQ(info.settingsDate, LocalMidnight(2024, 2, 29));
    EXPECT_EQ(info.extendedExpiryDate, LocalMidnight(2025, 3, 1));
    EXPECT_THAT((std::array{info.eventValue1, info.eventValue2, info.eventKind, info.eventValue3}),
                ElementsAre(11, 12, 13, 14));
    EXPECT_THAT((std::array{info.eventFlag1, info.eventFlag2}), ElementsAre(false, true));
    EXPECT_STREQ(info.eventText1, L"first");
    EXPECT_STREQ(info.eventText2, L"second");
    ASSERT_EQ(info.eventCount, 2u);
    EXPECT_STREQ(info.events[1].texts[2], L"event");

    info.FreeBuffers();
    const size_t heap = Testing::HeapBytesInUse();
    {
        CSubscriptionInfo loadedTwice;
        loadedTwice.Load();
        loadedTwice.Load();
    }
    EXPECT_EQ(Testing::HeapBytesInUse(), heap);
}

TEST_F(SubscriptionInfo, DerivesTheTwoConditions)
{
    const std::tuple<int, int, int, bool, bool> cases[] = {
        {2, -1, 6, true, true},  {2, -1, 7, true, false}, {2, -1, 9, true, false},
        {2, -1, 10, true, true}, {2, 0, 6, false, false}, {1, -1, 6, false, false},
    };
    for (const auto& [kind, value1, value3, conditionA, conditionB] : cases) {
        manager.setBehaviour({.value1 = value1, .kind = kind, .value3 = value3});
        CSubscriptionInfo info;
        EXPECT_EQ(info.Load(), S_OK);
        EXPECT_THAT((std::array{info.eventConditionA, info.eventConditionB}), ElementsAre(conditionA, conditionB))
            << kind << ' ' << value1 << ' ' << value3;
    }
}

TEST_F(SubscriptionInfo, ReportsAFailureAndKeepsWhatItHadRead)
{
    manager.addProduct(L"RQA", {{L"accnt_id", L"42"}});
    const std::tuple<const char*, LONG, HRESULT, bool, const wchar_t*> cases[] = {
        {"", 5, 0x80070005, true, L"Failed to QvSubMgr::DaysToEvent2x - lRet 5"},
        {"", -3, -3, true, L"Failed to QvSubMgr::DaysToEvent2x - lRet -3"},
        {SubscriptionCall::kDaysToEvent, 0, E_FAIL, true, L"Failed to QvSubMgr::DaysToEvent2x - hResult 0x80004005"},
        {SubscriptionCall::kCreateInstance, 0, E_FAIL, false,
         L"Failed to create instance of IQvSubMgr6 - error 0x80004005"},
    };
    for (const auto& [call, code, result, registered, line] : cases) {
        SCOPED_TRACE(line);
        const Testing::LogCapture log;
        Faults faults;
        faults.failEvery(call);
        manager.setBehaviour({.value1 = -1, .kind = 2, .resultCode = code});

        CSubscriptionInfo info;
        EXPECT_EQ(info.Load(), result);
        EXPECT_EQ(info.registered, registered);
        EXPECT_FALSE(info.eventConditionA);
        EXPECT_THAT(log.entries(),
                    testing::Contains(testing::FieldsAre(LOG_ERROR, L"SubscriptionInfo",
                                                         L"SimpleSubDBInterface::CSubscriptionInfo::Load", line)));
    }
}

} // namespace
