#include "foundation/text/ProductKey.h"

#include <gtest/gtest.h>

namespace Faltrix {
namespace {

TEST(BlankProductKey, BlanksTheValueHoweverItIsWritten)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"({"a":"1","product_key":"KEY","b":"2"})", LR"({"a":"1","product_key":"","b":"2"})"},
        {L"{ \"product_key\" \t:\r\n \"KEY\" }", L"{ \"product_key\" \t:\r\n \"\" }"},
        {LR"({"product_key":"K1","x":{"product_key":"K2"}})", LR"({"product_key":"","x":{"product_key":""}})"},
        {LR"({"product_key":"K\",}EY\\","b":"2"})", LR"({"product_key":"","b":"2"})"},
        {LR"({"product_key":"KE)", LR"({"product_key":"")"},
        {LR"({"product_key":12345,"b":2})", LR"({"product_key":"","b":2})"},
        {LR"({"product_key":["K1",{"k":"]K2"}],"b":2})", LR"({"product_key":"","b":2})"},
        {LR"({product_key:KEY})", LR"({product_key:""})"},
        {LR"({'product_key':'KEY'})", LR"({'product_key':''})"},
        {LR"({"product_key" "KEY"})", LR"({"product_key" ""})"},
        {LR"({"product_key""::""KEY"", "b":2})", LR"({"product_key""::"", "b":2})"},
        {L"{\"product_\"key\u2003\":\"KEY\"}", L"{\"product_\"key\u2003\":\"\"}"},
        {LR"({"Product\u005Fkey":"KEY"})", LR"({"Product\u005Fkey":""})"},
        {LR"({"new":"{\"product_key\":\"K\\\"EY\",\"id\":\"7\"}"})",
         LR"({"new":"{\"product_key\":\"\",\"id\":\"7\"}"})"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BlankProductKey(text), expected);
}

TEST(BlankProductKey, BlanksEveryOccurrenceAndWhatACutLeavesOfOne)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {LR"({"product_key":"K1","product_key":"K2"})", LR"({"product_key":"","product_key":""})"},
        {LR"({"product_key" : "K1", "a":"1", "PRODUCT_KEY" :"K2"})",
         LR"({"product_key" : "", "a":"1", "PRODUCT_KEY" :""})"},
        {L"{\"product_key\" \r\n: \t\"KE", L"{\"product_key\" \r\n: \t\"\""},
        {LR"({"product_key":"KEY\)", LR"({"product_key":"")"},
        {LR"({"product_key":KEY)", LR"({"product_key":"")"},
        {LR"({"product_key":{"a":"K)", LR"({"product_key":"")"},
        {LR"(data: {"product_key":"K1"} and again {"product_key":"K2"})",
         LR"(data: {"product_key":""} and again {"product_key":""})"},
        // The first value's closing quotation mark opens the second one's name, and the second value holds what
        // a flat reader takes for members of their own.
        {LR"({"n":1,"product_key":"K1,"product_key":"K2,K3:K4,K5: ","sku":"2"})",
         LR"({"n":1,"product_key":""product_key":"","sku":"2"})"},
        {LR"({"product_key":"K1" product_key:"K2", "b":2})", LR"({"product_key":"" product_key:"", "b":2})"},
        {LR"({"n":1,""product_key":product_key":"K1,K2:K3,K4: ","b":2})",
         LR"({"n":1,""product_key":""product_key":"","b":2})"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(BlankProductKey(text), expected) << text;
}

TEST(BlankProductKey, LeavesOtherTextAlone)
{
    for (const wchar_t* text : {L"", LR"({"applang":"de-DE"})", LR"({"product_key":""})", LR"(["product_key","x"])",
                                LR"({"product_keys":"3"})", LR"({"product_key":)", L"product_ke"})
        EXPECT_EQ(BlankProductKey(text), text);
}

} // namespace
} // namespace Faltrix
