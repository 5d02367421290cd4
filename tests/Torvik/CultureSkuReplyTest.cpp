#include "Torvik/CultureSkuReply.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

using namespace testing;
using Quenra::CultureSkuReply;

namespace {

TEST(ReplyModel, ReadsEveryMember)
{
    const Testing::LogCapture log;
    CultureSkuReply reply;
    ASSERT_TRUE(reply.fromJson(LR"({"SkuInfo": {"Sku": "S1\u0000cut"}, "SwapCultureSku": true, "Status": "Success",
        "CultureInfo": {"Code": "de-DE", "Lcid": -2147483648, "Language": "de", "Domain": "d.example", "SiteId": 4},
        "StatusCode": 200, "BusinessRules": [{"Code": "A", "Information": "B", "RuleType": 3}], "More": null})"));

    EXPECT_THAT(reply, FieldsAre(FieldsAre(L"S1"), FieldsAre(L"de-DE", INT32_MIN, L"de", L"d.example", 4), true,
                                 L"Success", 200, ElementsAre(FieldsAre(L"A", L"B", 3))));
    EXPECT_THAT(log.texts(), IsEmpty());
}

TEST(ReplyModel, LogsWhatItCannotReadAndGoesOn)
{
    const Testing::LogCapture log;
    CultureSkuReply reply;
    ASSERT_TRUE(reply.fromJson(LR"({"SkuInfo": [], "SwapCultureSku": 1, "status": "Success", "StatusCode": 200.0,
        "CultureInfo": {"Code": null, "Lcid": 2147483648, "Language": "de", "SiteId": "4"},
        "BusinessRules": [7, {"Code": "A", "Information": "B"}]})"));

    EXPECT_THAT(reply, FieldsAre(FieldsAre(L""), FieldsAre(L"", 0, L"de", L"", 0), false, L"", 0,
                                 ElementsAre(FieldsAre(L"A", L"B", 0))));
    EXPECT_THAT(log.texts(LOG_ERROR),
                ElementsAre(L"wrong type of SkuInfo property", L"wrong type of Code property",
                            L"wrong type of Lcid property", L"can't find Domain property",
                            L"wrong type of SiteId property", L"wrong type of SwapCultureSku property",
                            L"can't find Status property", L"wrong type of StatusCode property",
                            L"can't get value of BusinessRules property", L"can't find RuleType property"));
}

TEST(ReplyModel, RefusesWhatIsNotOneObject)
{
    for (const std::wstring& text :
         std::vector<std::wstring>{L"", L"<html>", L"{} {}", L"[]", L"null", L"\"a\"", std::wstring(500000, L'[')})
        EXPECT_FALSE(CultureSkuReply().fromJson(text)) << text.substr(0, 10);
}

} // namespace
