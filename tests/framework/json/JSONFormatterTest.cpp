#include "framework/json/JSONFormatter.h"

#include "tests/support/AllocationFailure.h"

#include <gmock/gmock.h>

#include <optional>

namespace {

using Quenra::JSONFormatter;
using testing::ElementsAre;

JSONFormatter parsed(const std::wstring& text)
{
    JSONFormatter formatter;
    EXPECT_TRUE(formatter.parse(text));
    return formatter;
}

template <typename T>
std::optional<T> read(const JSONFormatter& formatter, bool (JSONFormatter::*getter)(const std::wstring&, T&) const)
{
    T value{};
    return (formatter.*getter)(L"v", value) ? std::optional(value) : std::nullopt;
}

TEST(JSONFormatter, GettersConvertNothing)
{
    const struct {
        std::wstring json;
        std::optional<int32_t> asInt = {};
        std::optional<uint32_t> asUint = {};
        std::optional<int64_t> asInt64 = {};
        std::optional<uint64_t> asUint64 = {};
        std::optional<double> asDouble = {};
        std::optional<bool> asBool = {};
        std::optional<std::wstring> asString = {};
    } cases[] = {
        {L"5", 5, 5, 5, 5},
        {.json = L"-5", .asInt = -5, .asInt64 = -5},
        {.json = L"2147483648", .asUint = 2147483648, .asInt64 = 2147483648, .asUint64 = 2147483648},
        {.json = L"9223372036854775808", .asUint64 = 1ull << 63},
        {.json = L"2.0", .asDouble = 2},
        {.json = L"false", .asBool = false},
        {.json = L"\"5\"", .asString = L"5"},
        {L"null"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.json));
        const JSONFormatter formatter = parsed(L"{\"v\":" + row.json + L"}");
        EXPECT_EQ(read(formatter, &JSONFormatter::getInt), row.asInt);
        EXPECT_EQ(read(formatter, &JSONFormatter::getUint), row.asUint);
        EXPECT_EQ(read(formatter, &JSONFormatter::getInt64), row.asInt64);
        EXPECT_EQ(read(formatter, &JSONFormatter::getUint64), row.asUint64);
        EXPECT_EQ(read(formatter, &JSONFormatter::getDouble), row.asDouble);
        EXPECT_EQ(read(formatter, &JSONFormatter::getBool), row.asBool);
        EXPECT_EQ(read(formatter, &JSONFormatter::getString), row.asString);
        EXPECT_FALSE(read(formatter, &JSONFormatter::getObject).has_value());
    }
}

TEST(JSONFormatter, ArrayGettersAppendUpToTheFirstStranger)
{
    const JSONFormatter formatter = parsed(LR"({"good":["a","b"],"mixed":["c",1,"d"],"n":5,"o":[{"x":1},"s",{}]})");

    std::vector<std::wstring> texts{L"first"};
    EXPECT_TRUE(formatter.getStringArray(L"absent", texts));
    EXPECT_TRUE(formatter.getStringArray(L"good", texts));
    EXPECT_FALSE(formatter.getStringArray(L"mixed", texts));
    EXPECT_FALSE(formatter.getStringArray(L"n", texts));
    EXPECT_THAT(texts, ElementsAre(L"first", L"a", L"b", L"c"));

    std::vector<JSONFormatter> objects;
    EXPECT_FALSE(formatter.getObjectArray(L"o", objects));
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].toString(), LR"({"x":1})");
}

TEST(JSONFormatter, WritesEveryTypeInTheOrderOfSetting)
{
    JSONFormatter formatter;
    EXPECT_EQ(formatter.toString(), L"{}");
    formatter.setString(L"s", L"a\"b");
    formatter.setBool(L"b", true);
    formatter.setInt(L"i", INT32_MIN);
    formatter.setUint(L"u", UINT32_MAX);
    formatter.setInt64(L"I", INT64_MIN);
    formatter.setUint64(L"U", UINT64_MAX);
    formatter.setDouble(L"d", 1);
    formatter.setStringArray(L"texts", {L"x", L""});
    formatter.appendString(L"texts", L"y");
    formatter.appendString(L"s", L"refused");
    formatter.setObjectArray(L"objects", {JSONFormatter(), parsed(LR"({"k":[]})")});
    EXPECT_EQ(formatter.toString(),
              LR"({"s":"a\"b","b":true,"i":-2147483648,"u":4294967295,"I":-9223372036854775808,)"
              LR"("U":18446744073709551615,"d":1.0,"texts":["x","","y"],"objects":[{},{"k":[]}]})");
}

TEST(JSONFormatter, SettingAKeyAgainSwapsItWithTheLast)
{
    JSONFormatter formatter = parsed(LR"({"a":1,"b":2,"c":3})");
    formatter.setInt(L"a", 4);
    EXPECT_EQ(formatter.toString(), LR"({"c":3,"b":2,"a":4})");
}

TEST(JSONFormatter, CopiesOutliveTheirSource)
{
    const std::wstring inner = LR"({"a name of some length":["a text of some length"]})";
    JSONFormatter holder;
    JSONFormatter assigned;
    {
        JSONFormatter source = parsed(inner);
        holder.setObject(L"one", source);
        holder.appendObject(L"two", source);
        holder.appendObject(L"two", source);
        assigned = source;
        source.appendString(L"a name of some length", L"later");
    }
    const JSONFormatter reusesTheMemory = parsed(LR"({"A NAME OF SOME LENGTH":["A TEXT OF SOME LENGTH"]})");
    EXPECT_EQ(holder.toString(), L"{\"one\":" + inner + L",\"two\":[" + inner + L"," + inner + L"]}");
    EXPECT_EQ(assigned.toString(), inner);

    ASSERT_TRUE(holder.getObject(L"one", holder));
    holder.setObject(L"self", holder);
    EXPECT_EQ(holder.toString(), inner.substr(0, inner.size() - 1) + L",\"self\":" + inner + L"}");
}

TEST(JSONFormatter, MovesItsDocumentWithoutCopyingIt)
{
    JSONFormatter source;
    for (int number = 0; number < 100; ++number)
        source.setString(std::to_wstring(number), L"a text of some length");
    const std::wstring text = source.toString();
    EXPECT_GT(Testing::SurveyAllocations(1, [&] { JSONFormatter copy(source); }).count, 2);

    std::optional<JSONFormatter> moved;
    EXPECT_EQ(Testing::SurveyAllocations(1, [&] { moved.emplace(std::move(source)); }).count, 1);
    EXPECT_EQ(moved->toString(), text);
    EXPECT_EQ(source.toString(), L"{}");
    source.setInt(L"v", 1);
    EXPECT_EQ(source.toString(), LR"({"v":1})");

    JSONFormatter target = parsed(LR"({"t":2})");
    EXPECT_FALSE(Testing::FailAllocation(1, Testing::Threads::Calling, [&] { target = std::move(*moved); }));
    EXPECT_EQ(target.toString(), text);
    moved->setInt(L"w", 3);
    EXPECT_EQ(moved->toString(), LR"({"t":2,"w":3})");
}

TEST(JSONFormatter, HasNoMembersAfterAFailedParse)
{
    for (const auto& [text, root] : {std::pair{L"[1,2]", L"[1,2]"}, {LR"({"v":1} x)", L"null"}}) {
        JSONFormatter formatter = parsed(LR"({"v":1})");
        EXPECT_FALSE(formatter.parse(text));
        formatter.setInt(L"v", 2);
        formatter.appendString(L"list", L"x");
        EXPECT_EQ(read(formatter, &JSONFormatter::getInt), std::nullopt);
        EXPECT_EQ(formatter.toString(), root);
    }
}

TEST(JSONFormatter, StaysUsableAfterTheFailureOfAnyAllocation)
{
    const int failures = Testing::FailEachAllocationOf([] {
        JSONFormatter formatter;
        try {
            for (int number = 0; number < 100; ++number) {
                formatter.setInt(std::to_wstring(number), number);
                formatter.appendString(L"list", L"a text of some length");
            }
            formatter.setObject(L"copy", formatter);
        } catch (const std::bad_alloc&) {
            // Enough to reach into any room that the object only believes it has.
            for (int number = 0; number < 100; ++number)
                formatter.setString(L"k" + std::to_wstring(number), L"a text of some length");
            EXPECT_TRUE(JSONFormatter().parse(formatter.toString()));
            throw;
        }
    });
    EXPECT_GT(failures, 100);
}

} // namespace
