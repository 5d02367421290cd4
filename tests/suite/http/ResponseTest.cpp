#include "standins/machine/Machine.h"
#include "tests/suite/http/HttpFixture.h"
#include "tests/support/TempFolder.h"

#include <wininet.h>

using namespace testing;
using namespace Testing;

namespace {

class Response : public BothTransportsFixture {
protected:
    void answer(const HttpReply& reply)
    {
        service.script(reply);
        Standin::Check(get(), L"get");
    }

    std::wstring queryError(const wchar_t* error) const
    {
        return pick(L"HttpQueryInfo", L"WinHttpQueryHeaders") + L" returned error " + error;
    }
};
ON_BOTH_TRANSPORTS(Response);

TEST_P(Response, GivesItsHeaders)
{
    answer({.headers = {{"Content-Type", "text/plain"},
                        {"Last-Modified", "Sat, 02 Mar 2024 12:05:09 GMT"},
                        {"ETag", "v7"}},
            .body = "12345"});

    DWORD number = 0;
    EXPECT_EQ(response->GetHTTPStatus(&number), 0u);
    EXPECT_EQ(number, 200u);
    EXPECT_EQ(response->GetContentLength(&number), 0u);
    EXPECT_EQ(number, 5u);

    wchar_t text[32];
    DWORD bytes = 4;
    EXPECT_EQ(response->GetContentType(text, &bytes), DWORD{ERROR_INSUFFICIENT_BUFFER});
    EXPECT_EQ(response->GetContentType(text, &bytes), 0u);
    EXPECT_STREQ(text, L"text/plain");
    bytes = sizeof text;
    EXPECT_TRUE(response->QueryInfo(HTTP_QUERY_ETAG, text, &bytes, nullptr));
    EXPECT_STREQ(text, L"v7");

    SYSTEMTIME time;
    EXPECT_EQ(response->GetLastModified(&time), 0u);
    EXPECT_THAT(time, FieldsAre(2024, 3, 6, 2, 12, 5, 9, 0));
}

TEST_P(Response, ReportsMissingHeadersAndArguments)
{
    answer({.body = "12345", .delivery = Delivery::Chunked});
    log.clear();

    DWORD number = 7;
    SYSTEMTIME time;
    EXPECT_EQ(response->GetContentLength(&number), kHeaderNotFound);
    EXPECT_EQ(number, 0u);
    EXPECT_EQ(response->GetLastModified(&time), kHeaderNotFound);
    EXPECT_EQ(response->GetContentRange(&number, &number, &number), kHeaderNotFound);
    EXPECT_THAT(log.texts(LOG_ERROR), AllOf(SizeIs(3), Each(queryError(L"12150"))));
    EXPECT_EQ(log.entries().at(0).function, pick(L"CQvHttpResponse", L"CQvHttpHResponse") + L"::GetContentLength");

    for (const DWORD error : {response->GetHTTPStatus(nullptr), response->GetContentLength(nullptr),
                              response->GetLastModified(nullptr), response->GetContentRange(&number, &number, nullptr)})
        EXPECT_EQ(error, DWORD{ERROR_INVALID_PARAMETER});
}

TEST_P(Response, ReadsAContentRangeOfThreeNumbers)
{
    const auto rangeOf = [&](const char* header) {
        answer({.headers = {{"Content-Range", header}}, .body = ""});
        std::array<DWORD, 4> result = {9, 9, 9, 9};
        result[0] = response->GetContentRange(&result[1], &result[2], &result[3]);
        return result;
    };

    EXPECT_THAT(rangeOf("10-099/4294967295"), ElementsAre(0, 10, 99, 4294967295));
    for (const char* header : {"1-2", "1-2/", "1/2-3", "1-2/3x", "-2/3", "1-2/*", "1-2/4294967296"})
        EXPECT_THAT(rangeOf(header), ElementsAre(ERROR_INVALID_DATA, 0, 0, 0)) << header;
    EXPECT_THAT(log.texts(LOG_ERROR), Contains(queryError(L"ERROR_INVALID_DATA ")));
}

TEST_P(Response, SavesAWholeBodyAndReportsOneCutShort)
{
    const TempFolder folder;
    const std::wstring file = folder / L"body";
    const std::string body = std::string(25'000, 'x') + "end";
    Standin::WriteFileBytes(file, body + body);

    answer({.body = body});
    EXPECT_EQ(response->Save((folder / L"missing\\body").c_str()), DWORD{ERROR_PATH_NOT_FOUND});
    char start[3];
    DWORD read = 0;
    ASSERT_TRUE(response->ReadData(start, sizeof start, &read));
    EXPECT_EQ(response->Save(file.c_str()), 0u);
    EXPECT_TRUE(Standin::ReadFileBytes(file) == body.substr(read));

    // Shorter decoded than its stated length.
    answer({.body = "x", .delivery = Delivery::Gzip});
    EXPECT_EQ(response->Save(file.c_str()), 0u);

    for (const Standin::HttpHeaders& headers : {Standin::HttpHeaders(), {{"Content-Encoding", "Identity"}}}) {
        answer({.headers = headers, .body = body, .delivery = Delivery::ShortBody});
        EXPECT_NE(response->Save(file.c_str()), 0u);
    }
}

TEST_P(Response, GivesItsSessionBackWhenAborted)
{
    answer({.body = "unread"});
    const QvHttpResponseRef aborted = response;
    EXPECT_EQ(aborted->Abort(), 0u);
    EXPECT_EQ(aborted->Abort(), 0u);

    DWORD number = 0;
    char byte;
    EXPECT_NE(aborted->GetHTTPStatus(&number), 0u);
    EXPECT_FALSE(aborted->ReadData(&byte, 1, &number));
    EXPECT_EQ(fetch({.body = "next"}), "next");
    EXPECT_TRUE(log.mentions(L"Found cache"));
}

} // namespace
