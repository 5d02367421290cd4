#include "standins/common/Faults.h"
#include "standins/lookup/LookupService.h"
#include "standins/machine/Registry.h"
#include "standins/qvutil/QvUtil.h"
#include "suite/restapi/PublicApiSettings.h"
#include "suite/restapi/QvKVXPublicApiServiceHelper.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/LogCapture.h"

#include <gmock/gmock.h>

#include <regex>

using namespace testing;

namespace {

constexpr wchar_t kSuiteKey[] = L"SOFTWARE\\Velcor\\KVX";
constexpr wchar_t kSettingsKey[] = L"SOFTWARE\\Velcor\\KVX\\PublicApi";
constexpr wchar_t kAppKey[] = L"00112233445566778899AABBCCDDEEFFKVX";
constexpr wchar_t kSecret[] = L"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=";

// A helper on a machine of known identity, whose clock moves on by a second whenever it is read.
class FixedHelper : public CQvPublicApiServiceHelper {
public:
    FixedHelper() : CQvPublicApiServiceHelper([](std::time_t*) { return now++; })
    {
        machineName_ = L"B\u00DCRO-7";
        ipAddress_ = L"192.0.2.17";
        identityKnown_ = true;
    }

    std::wstring headersAt(std::time_t time)
    {
        now = time;
        std::wstring headers;
        EXPECT_TRUE(BuildRequestHeader(headers, L"GET"));
        return headers;
    }

    static inline std::time_t now = 0;
};

class PublicApiHelper : public Test {
protected:
    PublicApiHelper()
    {
        Standin::LookupService::InstallSecret(L"AppKey", kAppKey);
        Standin::LookupService::InstallSecret(L"SharedSecret", kSecret);
    }

    Testing::LogCapture log;
};

TEST_F(PublicApiHelper, SignsTheVeryInstantThatItSends)
{
    // The tokens were worked out with Python's hashlib.
    const std::tuple<std::time_t, std::wstring, std::wstring> cases[] = {
        {1709381109, L"03/02/2024 00:05:09.000 PM", L"6CFiUeczd5tE5KYPpVA04W+1zkFu2qvmL/OGIKqj7Ow="},
        {1735689599, L"12/31/2024 11:59:59.000 PM", L"o2/OCOJgBJsDUJXM4wbYqPABwb9vcliyP/heeEzxQXA="},
        {1735689600, L"01/01/2025 00:00:00.000 AM", L"mAb5GmtOsewhe2fASZJEnsE7QulMLu8bI7mpsJRDXJA="},
        {1735732799, L"01/01/2025 11:59:59.000 AM", L"Po3/5AZmnfNA7AXmEHCoONPTEcOW9t9LZVCFTmyC27k="},
    };
    const auto block = [](const std::wstring& credential, const std::wstring& key, const std::wstring& date,
                          const std::wstring& token) {
        return L"Accept: application/json\r\nAuthorization: " + credential + L"\r\nAppKey: " + key +
               L"\r\nIPAddress: 192.0.2.17\r\nMachineName: B\u00DCRO-7\r\nRequestDate: " + date +
               L"\r\nVendorId: 1\r\nVerificationToken: " + token + L"\r\nContent-type: application/json\r\n";
    };

    // The block is an argument of its log line, so its line breaks show there as escapes.
    const auto logged = [](std::wstring text) {
        for (size_t at = 0; (at = text.find(L"\r\n", at)) != text.npos; at += 4)
            text.replace(at, 2, L"\\r\\n");
        return text;
    };

    for (const auto& [time, date, token] : cases) {
        log.clear();
        EXPECT_EQ(FixedHelper().headersAt(time), block(L"yuly8", kAppKey, date, token));
        EXPECT_THAT(log.texts(),
                    ElementsAre(L"Failed on reading SOFTWARE\\Velcor\\KVX\\/X-Akamai-Edgescape from registry hr = 2 ",
                                L"http header: " + logged(block(L"", L"", date, L""))));
    }
}

// Whoever has the token can send the request again until its time runs out.
TEST_F(PublicApiHelper, FreesNoMemoryThatStillHoldsTheToken)
{
    const std::wstring token = L"6CFiUeczd5tE5KYPpVA04W+1zkFu2qvmL/OGIKqj7Ow=";
    const std::string bytes(reinterpret_cast<const char*>(token.data()), token.size() * sizeof(wchar_t));
    std::wstring headers;
    EXPECT_EQ(Testing::FreedBlocksHolding({bytes}, [&] { headers = FixedHelper().headersAt(1709381109); }), 0);
    EXPECT_THAT(headers, HasSubstr(token));
}

TEST_F(PublicApiHelper, SendsTheOptionalHeaderUnlessItWouldAddLines)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"country_code=FR", L"X-Akamai-Edgescape: country_code=FR\r\n"},
        {L"", L"X-Akamai-Edgescape: \r\n"},
        {L"a\r\nAppKey: mine", L""},
        {L"a\nb", L""},
        {L"a\r", L""},
        {std::wstring(260, L'x'), L""},
    };
    for (const auto& [value, line] : cases) {
        Standin::SetText(kSuiteKey, L"X-Akamai-Edgescape", value);
        EXPECT_THAT(FixedHelper().headersAt(0), EndsWith(L"Content-type: application/json\r\n" + line));
    }
}

TEST_F(PublicApiHelper, AppendsAllLinesOrNone)
{
    FixedHelper helper;
    std::wstring headers = L"Mine: 1\r\n";
    EXPECT_FALSE(helper.BuildRequestHeader(headers, nullptr));
    FixedHelper::now = -1;
    EXPECT_FALSE(helper.BuildRequestHeader(headers, L"GET"));
    EXPECT_EQ(headers, L"Mine: 1\r\n");

    EXPECT_TRUE(helper.BuildRequestHeader(headers, L"GET"));
    EXPECT_THAT(headers, StartsWith(L"Mine: 1\r\nAccept: "));
}

TEST_F(PublicApiHelper, CountsAnUnreadableSecretAsEmpty)
{
    Standin::RegistryValue damaged = *Standin::GetValue(kSettingsKey, L"AppKey");
    damaged.bytes.resize(damaged.bytes.size() / 2);
    const std::function<void()> damages[] = {
        [&] { Standin::SetValue(kSettingsKey, L"AppKey", damaged); },
        [] { Standin::SetText(kSettingsKey, L"AppKey", kAppKey); },
        [] { Standin::DeleteValue(kSettingsKey, L"AppKey"); },
    };
    for (const auto& damage : damages) {
        damage();
        log.clear();
        EXPECT_THAT(FixedHelper().headersAt(0), HasSubstr(L"\r\nAppKey: \r\n"));
        EXPECT_THAT(log.texts(LOG_ERROR), ElementsAre(HasSubstr(L"PublicApi\\AppKey cannot be read")));
    }
}

TEST_F(PublicApiHelper, TakesOnlyAnHttpsBaseUrl)
{
    const std::pair<std::wstring, std::optional<std::wstring>> cases[] = {
        {L"https://api.velcor.example:8443", L"https://api.velcor.example:8443"},
        {L"HTTPS://api.velcor.example/", L"HTTPS://api.velcor.example"},
        {L"http://api.velcor.example", std::nullopt},
        {L"api.velcor.example", std::nullopt},
        {L"https://", std::nullopt},
        {L"", std::nullopt},
    };
    for (const auto& [setting, url] : cases) {
        Standin::SetText(kSettingsKey, L"BaseUrl", setting);
        log.clear();
        EXPECT_EQ(PublicApiSettings::ReadBaseUrl(), url);
        EXPECT_THAT(log.texts(LOG_ERROR), SizeIs(url ? 0 : 1));
    }
}

TEST_F(PublicApiHelper, NamesThisMachineAndItsAddress)
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1]{};
    DWORD length = std::size(name);
    ASSERT_TRUE(GetComputerNameW(name, &length));

    CQvPublicApiServiceHelper helper;
    std::wstring headers;
    ASSERT_TRUE(helper.BuildRequestHeader(headers, L"GET"));
    EXPECT_THAT(headers, HasSubstr(L"\r\nMachineName: " + std::wstring(name) + L"\r\n"));
    // A builder's own name need not resolve.
    const std::wregex address(L"\nIPAddress: (\\d+\\.){3}\\d+\r");
    EXPECT_EQ(std::regex_search(headers, address), helper.InitializeIdentity());
    EXPECT_EQ(helper.logFolder(), L"C:\\ProgramData\\Velcor\\KVX\\log");
}

TEST_F(PublicApiHelper, TakesTheIdentifiersFromTheUtilityLibrary)
{
    CQvKVXPublicApiServiceHelper helper;
    EXPECT_FALSE(helper.InitializeIdentity());
    EXPECT_TRUE(log.mentions(L"m_QvUtil.Initialize() failed with error code 126"));

    Standin::InstallQvUtil();
    {
        Standin::Faults faults;
        faults.failEvery("QvUtil::QvGetMachineID");
        EXPECT_FALSE(helper.InitializeHardwareIdSoftwareId());
        EXPECT_TRUE(log.mentions(L"Unable to get machine ID with error code 31"));
    }
    EXPECT_EQ(helper.InitializeIdentity(), helper.GetHostIdentity());
    EXPECT_EQ(helper.hardwareId(), Standin::kHardwareId);
    EXPECT_EQ(helper.softwareId(), Standin::kSoftwareId);

    for (const DWORD value : {0, 1, 2}) {
        Standin::SetNumber(kSuiteKey, L"emitkvxpasdata", value);
        EXPECT_EQ(helper.IsDataEmitEnabled(), value == 1);
    }
}

} // namespace
