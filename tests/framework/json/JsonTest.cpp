#include "framework/json/Json.h"

#include "tests/support/AllocationFailure.h"

#include <gmock/gmock.h>

#include <limits>

namespace {

using namespace Quenra;
using namespace std::string_literals;

std::wstring repeated(std::wstring_view piece, size_t count)
{
    std::wstring text;
    while (count-- > 0)
        text += piece;
    return text;
}

std::wstring nested(size_t depth)
{
    return repeated(L"[", depth) + repeated(L"]", depth);
}

TEST(Json, ParsesOneValueAndWritesItCompactly)
{
    const std::wstring bracketsInString = L"\"\\\"" + repeated(L"[{", 300) + L"e-1234567890\"";
    const std::wstring siblings = L"[" + repeated(L"{},[],", 300) + L"0]";
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L" { \"a\" : [ 1 , -2 , true , null ] }\r\n", LR"({"a":[1,-2,true,null]})"},
        {L"[1.0,-0.0,2.5e3,1e-00000002]", L"[1.0,0.0,2500.0,0.01]"},
        {L"18446744073709551615", L"18446744073709551615"},
        {LR"("\u00e9\/\ud83d\ude00\u0000")", L"\"\x00E9/\xD83D\xDE00\\u0000\""},
        {L"[\"a\xD800\",\"\xDC00z\",1]", L"[\"a\xD800\",\"\xDC00z\",1]"},
        {LR"(["\udc00z",1])", L"[\"\xDC00z\",1]"},
        {L"{}\0\0"s, L"{}"},
        {nested(256), nested(256)},
        {bracketsInString, bracketsInString},
        {siblings, siblings},
    };
    for (const auto& [text, compact] : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        Json::Document document;
        ASSERT_TRUE(Json::parse(text, document));
        EXPECT_EQ(Json::write(document), compact);
        EXPECT_EQ(Json::writtenLength(document), compact.size());
    }
}

TEST(Json, RefusesBadTextAndLeavesNull)
{
    const std::wstring cases[] = {
        L"",
        L"{} x",
        L"{\"a\":1,}",
        L"\"open\\",
        LR"("\ud800")",
        L"{}\0{}"s,
        nested(257),
        repeated(L"{\"a\":", 257) + L"1" + repeated(L"}", 257),
        L"[\"\\\\\"," + nested(256) + L"]",
        repeated(L"[", 1'000'000),
        repeated(L"]", 1000) + repeated(L"[", 1000),
        L"0.00000000000000000001e-2147483639",
        L"1e999",
    };
    for (const std::wstring& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        Json::Document document(rapidjson::kObjectType);
        EXPECT_FALSE(Json::parse(text, document));
        EXPECT_TRUE(document.IsNull());
    }
}

TEST(Json, WritesNumbersThatAreNotFiniteAsNull)
{
    Json::Document list(rapidjson::kArrayType);
    for (const double number : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1.5})
        list.PushBack(number, list.GetAllocator());
    EXPECT_EQ(Json::write(list), L"[null,null,1.5]");
    EXPECT_EQ(Json::writtenLength(list), 15u);
}

TEST(Json, QuotesAnyText)
{
    EXPECT_EQ(Json::quote({}), L"\"\"");
    EXPECT_EQ(Json::quote(L"\"\\/\b\t\n\f\r\x1F\0."s), LR"("\"\\/\b\t\n\f\r\u001F\u0000.")");
    // U+0122 and U+015C end in the bytes of a quotation mark and a backslash.
    EXPECT_EQ(Json::quote(L"\x0122\x015C\xD800."), L"\"\x0122\x015C\xD800.\"");
}

TEST(Json, TellsAnAbsentMemberFromOneOfAnotherType)
{
    Json::Document document;
    ASSERT_TRUE(Json::parse(LR"({"a":"x\u0000y","a":"second","n":1,"list":["a"]})", document));

    std::wstring text = L"kept";
    EXPECT_EQ(Json::readString(document, L"A", text), Json::Lookup::Absent);
    EXPECT_EQ(Json::readString(document, L"n", text), Json::Lookup::WrongType);
    EXPECT_EQ(Json::readString(*Json::findMember(document, L"list"), L"a", text), Json::Lookup::Absent);
    EXPECT_EQ(text, L"kept");
    EXPECT_EQ(Json::readString(document, L"a", text), Json::Lookup::Found);
    EXPECT_EQ(text, L"x\0y"s);
}

TEST(Json, SurvivesTheFailureOfAnyAllocation)
{
    const std::wstring text = L"[" + repeated(LR"({"a long name":"a long value","list":[1,2]},)", 80) + L"\"" +
                              repeated(L"x", 2000) + L"\"," + nested(60) + L"]";
    std::wstring written;
    const int failures = Testing::FailEachAllocationOf([&] {
        Json::Document document;
        ASSERT_TRUE(Json::parse(text, document));
        Json::Allocator other;
        written = Json::write(Json::copy(document, other));
    });
    EXPECT_GT(failures, 20);
    EXPECT_EQ(written, text);
}

} // namespace
