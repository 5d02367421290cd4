#include "DataGatherer/JSONUtilities.h"
#include "Quillet/SetEnrollmentData.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <windows.h>

#include <chrono>

namespace {

using namespace Quillet;
using namespace std::string_literals;
using namespace testing;

std::wstring Purged(std::wstring json)
{
    SetEnrollmentData::purgeEmptyValuesFromJson(json);
    return json;
}

TEST(FlatReader, CutsAtCommasAndColonsWithoutParsing)
{
    const std::pair<const wchar_t*, FlatMap> cases[] = {
        {LR"({"culture":"en-us"})", {{L"culture", L"en-us"}}},
        {LR"({"time":"10:30"})", {{L"time", L"10"}}},
        {LR"({"a":"x,y"})", {{L"a", L"x"}}},
        {LR"({"a":"1","a":"2"})", {{L"a", L"2"}}},
        {LR"({"a":"x\"y"})", {{L"a", LR"(x\y)"}}},
        {L"{ \" a \" :\t\"\u3000b c \" }", {{L"a", L"b c"}}},
        {L"{\" \"a\" \":\" \" b\"c \"}", {{L"a", L"bc"}}},
        {LR"({"n":1,"t":true,"e":"","":"k"})", {{L"n", L"1"}, {L"t", L"true"}, {L"e", L""}, {L"", L"k"}}},
        {L"xa::b,,c:y", {{L"a", L"b"}}},
        {L"{ }", {}},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(PrintToString(json));
        FlatMap members;
        EXPECT_TRUE(ParsePlaneJsonToMap(json, members));
        EXPECT_EQ(members, expected);
    }
}

TEST(FlatReader, AddsToTheMapAndLeavesItAloneWithoutAMember)
{
    const Testing::LogCapture log;
    FlatMap members{{L"a", L"old"}, {L"b", L"kept"}};
    for (const wchar_t* json : {L"", L"{", L"{}", L"{,}"})
        EXPECT_FALSE(ParsePlaneJsonToMap(json, members));
    EXPECT_THAT(log.texts(LOG_NORMAL), AllOf(SizeIs(4), Each(L"Empty json, returning.")));

    EXPECT_TRUE(ParsePlaneJsonToMap(L"{a:new}", members));
    EXPECT_EQ(members, (FlatMap{{L"a", L"new"}, {L"b", L"kept"}}));
}

TEST(FlatWriter, EscapesOnlyWhatJsonDemandsAndStopsAtANul)
{
    const std::pair<FlatMap, const wchar_t*> cases[] = {
        {{}, L"{}"},
        {{{L"a", L"\"\\/\n\x01\u00e9"}}, L"{\"a\":\"\\\"\\\\/\\n\\u0001\u00e9\"}"},
        {{{L"a\0b"s, L"x\0y"s}}, LR"({"a":"x"})"},
    };
    for (const auto& [members, expected] : cases) {
        EXPECT_EQ(BuildPlaneJson(members), expected);
        EXPECT_EQ(FlatJsonLength(members), std::wstring_view(expected).size());
    }
}

TEST(Purge, KeepsTheValuesOfAnObjectOfStringsWhole)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"({"a":"","date":"2024-03-01 09:15:30"})", LR"({"date":"2024-03-01 09:15:30"})"},
        {LR"({"a":"","version":"16,0,53,7"})", LR"({"version":"16,0,53,7"})"},
        {LR"({"a":"","path":"C:\\x \"y\""})", LR"({"path":"C:\\x \"y\""})"},
        {LR"({ " a ": " x " })", LR"({"a":"x"})"},
        {LR"({"a":"1","a":"2"})", LR"({"a":"2"})"},
        {LR"({"a":"","b":" ","c":"\u0000x"})", L"{}"},
    };
    for (const auto& [json, expected] : cases)
        EXPECT_EQ(Purged(json), expected);
}

TEST(Purge, ReadsAnyOtherTextWithTheFlatReader)
{
    EXPECT_EQ(Purged(LR"({"n":1})"), LR"({"n":"1"})");
    EXPECT_EQ(Purged(LR"({"time":"10:30",})"), LR"({"time":"10"})");
    EXPECT_EQ(Purged(L"not json"), L"{}");
    EXPECT_EQ(Purged(L"{ }"), L"{}");
}

TEST(Purge, LeavesTheSpellingOfATextThatKeepsItsLengthOrHasNoMember)
{
    for (const wchar_t* json : {LR"({"z":"10:30","a":"x\"y","m":"3","b":"4"})", LR"({"n":  1})", L"{}", L"{,}", L"x"})
        EXPECT_EQ(Purged(json), json);
}

TEST(Purge, SaysWhatItDid)
{
    Testing::LogCapture log;
    Purged(LR"({"a":"","product_key":"SECRET"})");
    Purged(LR"({"b":"x"})");
    Purged(L"{}");
    EXPECT_THAT(log.texts(LOG_NORMAL),
                ElementsAre(L"Purge empty value string from json.",
                            L"Purge pair for empty value, corresponded key is: a",
                            LR"(Json Data after purge: {"product_key":""})", L"Purge empty value string from json.",
                            L"There is no emty values in json, do not change original json.",
                            L"Purge empty value string from json.", L"Empty json, returning.",
                            L"failed in ParsePlaneJsonToMap, retruning."));
}

TEST(Purge, NeverLogsAProductKeyThatTheFlatReaderHasCutUp)
{
    for (const wchar_t* json : {
             LR"({"b":"shown","n":1,"product_key":"SECRET"})",
             LR"({"b":"shown","n":1,"product_key":"A,SECRET:"})",
             LR"({"b":"shown","n":1,"product_key":"A,SECRET:SECRET"})",
             LR"({"b":"shown","n":1,"product_key":"A,n:SECRET"})",
             LR"({"b":"shown","product_key" "SECRET":""})",
             LR"({"b":"shown","product_key" "SECRET":"x"})",
             LR"({"b":"shown","product_key":{"kind":"1","value":"SECRET"}})",
             LR"({"b":"shown","e":"","inner":"{\"product_key\":\"SECRET\"}"})",
             // Valid, but the name is written only up to its NUL.
             LR"({"b":"shown","e":"","\u0000product_key":"SECRET"})",
             LR"({"b":"shown","e":"","x\u0000 product_key":"SECRET"})",
         }) {
        SCOPED_TRACE(PrintToString(json));
        const Testing::LogCapture log;
        SetEnrollmentData::Execute(json);
        EXPECT_FALSE(log.mentions(L"SECRET")) << PrintToString(log.texts());
        const auto showsTheRest = [](const std::wstring& line) { return line.find(LR"("b":"shown")") != line.npos; };
        EXPECT_EQ(std::ranges::count_if(log.texts(), showsTheRest), 2);
    }
}

// The time this thread has spent on the processor. Unlike the time on a clock it does not grow while the thread waits
// for a processor that other programs hold. Wine counts it in ticks of 10 ms.
std::chrono::microseconds ThreadTime()
{
    FILETIME created{};
    FILETIME ended{};
    FILETIME kernel{};
    FILETIME user{};
    EXPECT_TRUE(GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user));
    const auto ticks = [](const FILETIME& time) {
        return std::chrono::microseconds((static_cast<ULONGLONG>(time.dwHighDateTime) << 32 | time.dwLowDateTime) / 10);
    };
    return ticks(kernel) + ticks(user);
}

// A quadratic step would make each character of the longer text twenty times as dear. The clock would not do as the
// measure: on a busy machine a short run slips in between other programs where a long one cannot. So each text is
// purged until the thread has spent enough time on it for a tick to matter little, and the bound leaves room for the
// caches that the longer text shares with other programs.
TEST(Purge, TakesTimeInProportionToTheText)
{
    constexpr std::chrono::microseconds kEnough = std::chrono::milliseconds(200);
    constexpr int kMostRuns = 10'000;
    const auto costPerCharacter = [&](const wchar_t* head, const wchar_t* tail, size_t length) {
        std::wstring json = head;
        for (int member = 0; json.size() < length; ++member)
            json += L",\"name" + std::to_wstring(member) + tail;
        json += L'}';

        const std::chrono::microseconds start = ThreadTime();
        std::chrono::microseconds spent{};
        int runs = 0;
        while (spent < kEnough && runs < kMostRuns) {
            const Testing::LogCapture log;
            Purged(json);
            ++runs;
            spent = ThreadTime() - start;
        }
        EXPECT_GE(spent, kEnough) << "The time of the thread does not advance.";
        return static_cast<double>(spent.count()) / runs / json.size();
    };

    for (const wchar_t* head : {LR"({"product_key":"K")", LR"({"product_key":1)"}) {
        for (const wchar_t* tail : {LR"(":"some value")", LR"(":"")"}) {
            SCOPED_TRACE(PrintToString(std::wstring(head) + tail));
            EXPECT_LT(costPerCharacter(head, tail, 200'000), 5 * costPerCharacter(head, tail, 10'000));
        }
    }
}

} // namespace
