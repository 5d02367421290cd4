// The other tests rely on the stand-in's judgement of a token, so that is checked against a token worked out by hand.
#include "foundation/crypto/Hash.h"
#include "foundation/text/Convert.h"
#include "tests/suite/http/HttpFixture.h"

#include <wincrypt.h>

using namespace testing;
using namespace Testing;

namespace {

class LookupStandin : public HttpFixture {
protected:
    DWORD lookUp(const std::wstring& requestDate, const std::wstring& signedTime, const std::wstring& secret)
    {
        const std::string text =
            Faltrix::ToNarrow(L"PC" + signedTime + L"10.0.0.1" + service.appKey() + secret + L"GET1", CP_UTF8);
        const auto digest = Faltrix::Sha256({reinterpret_cast<const uint8_t*>(text.data()), text.size()}).value();
        wchar_t token[64];
        DWORD length = std::size(token);
        CryptBinaryToStringW(digest.data(), digest.size(), CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF, token, &length);

        const std::wstring headers = L"AppKey: " + service.appKey() +
                                     L"\r\nIPAddress: 10.0.0.1\r\nMachineName: PC\r\nRequestDate: " + requestDate +
                                     L"\r\nVerificationToken: " + token + L"\r\n";
        return get(url(L"/lookup/Culturesku?Source=KVX"), headers.c_str());
    }
};

TEST_F(LookupStandin, AnswersOnlyToTheRightToken)
{
    const std::wstring& secret = service.sharedSecret();
    service.setCulture({.code = "de-DE"});
    ASSERT_EQ(lookUp(L"03/02/2024 00:05:09.000 PM", L"2024/03/02 12:05:09.000", secret), 0u);
    EXPECT_THAT(ReadBody(*response.Get()), HasSubstr(R"("Code": "de-DE")"));
    EXPECT_EQ(lookUp(L"03/02/2024 00:05:09.000 AM", L"2024/03/02 00:05:09.000", secret), 0u);

    service.scriptAlways({});
    EXPECT_NE(lookUp(L"03/02/2024 00:05:09.000 PM", L"2024/03/02 00:05:09.000", secret), 0u);
    EXPECT_NE(lookUp(L"03/02/2024 12:05:09.000 PM", L"2024/03/02 12:05:09.000", secret), 0u);
    EXPECT_NE(lookUp(L"03/02/2024 00:05:09.000 PM", L"2024/03/02 12:05:09.000", L""), 0u);
    EXPECT_THAT(log.texts(), Contains(L"HttpQueryInfo dwStatus 403").Times(3));
}

} // namespace
