#include "foundation/trust/FileSigner.h"

#include "foundation/text/Convert.h"
#include "foundation/trust/SigningTime.h"
#include "standins/machine/Machine.h"
#include "tests/foundation/trust/Samples.h"

#include <regex>

namespace {

using namespace Faltrix;
using namespace Standin;
using namespace Testing;

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kUnixEpochSeconds = 11'644'473'600;

int64_t UnixSeconds(FILETIME time)
{
    return ((int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime) / kTicksPerSecond - kUnixEpochSeconds;
}

std::wstring FirstLineOf(const std::wstring& signersFile)
{
    const std::string text = ReadFileBytes(BuiltFile(L"signers\\" + signersFile));
    return ToWide(text.substr(0, text.find('\n')), CP_UTF8);
}

// As OpenSSL recorded it when it issued the certificate: in upper case.
std::wstring SerialOf(const std::string& commonName)
{
    const std::string issued = ReadFileBytes(BuiltFile(L"signers\\index.txt"));
    std::smatch match;
    std::regex_search(issued, match, std::regex("\t(\\w+)\tunknown\t/CN=" + commonName + "\n"));
    return ToWide(match.str(1), CP_UTF8);
}

// The signing tool can only stamp with the present time, so another is written over it.
std::wstring Restamped(const std::wstring& file, std::string_view utcTime, const std::wstring& copy)
{
    constexpr std::string_view kSigningTimeAttribute = "\x2A\x86\x48\x86\xF7\x0D\x01\x09\x05\x31\x0F\x17\x0D";
    std::string bytes = ReadFileBytes(file);
    bytes.replace(bytes.rfind(kSigningTimeAttribute) + kSigningTimeAttribute.size(), utcTime.size(), utcTime);
    WriteFileBytes(copy, bytes);
    return copy;
}

// An encoded PKCS #7 signer whose one authenticated attribute is this signing time.
std::string Countersignature(std::string encodedTime)
{
    char signingTime[] = szOID_RSA_signingTime, sha1[] = szOID_OIWSEC_sha1, rsa[] = szOID_RSA_RSA;
    BYTE emptyName[] = {0x30, 0x00}, one[] = {1};
    CRYPT_ATTR_BLOB value{static_cast<DWORD>(encodedTime.size()), reinterpret_cast<BYTE*>(encodedTime.data())};
    CRYPT_ATTRIBUTE attribute{signingTime, 1, &value};
    const CMSG_SIGNER_INFO signer{1, {2, emptyName}, {1, one}, {sha1, {}}, {rsa, {}}, {1, one}, {1, &attribute}, {}};

    std::string encoded(256, '\0');
    DWORD size = encoded.size();
    EXPECT_TRUE(CryptEncodeObject(kSignatureEncoding, PKCS7_SIGNER_INFO, &signer,
                                  reinterpret_cast<BYTE*>(encoded.data()), &size));
    return encoded.substr(0, size);
}

// The Unix time, "none" or "malformed".
std::string TimeFromAttribute(std::string kind, std::string encoded, DWORD valueCount = 1)
{
    CRYPT_ATTR_BLOB value{static_cast<DWORD>(encoded.size()), reinterpret_cast<BYTE*>(encoded.data())};
    CRYPT_ATTRIBUTE attribute{kind.data(), valueCount, valueCount ? &value : nullptr};
    CMSG_SIGNER_INFO signer{};
    signer.UnauthAttrs = {1, &attribute};

    std::optional<FILETIME> time;
    if (!ReadSigningTime(signer, time))
        return "malformed";
    return time ? std::to_string(UnixSeconds(*time)) : "none";
}

TEST(FileSigner, MatchesOrganisationsInAnyCaseAndAnyWhenNoneIsListed)
{
    SignerLists lists = BuiltInSignerLists();
    lists.organisations = {L"Somebody", L"ANOTHER organisation"};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    lists.organisations = {L"Another", L"Another Organisation Ltd"};
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    lists.organisations = {};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"stranger.dll")), lists));
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"localhost.dll")), lists)) << "not a certificate for code signing";
}

TEST(FileSigner, PassesOverUnreadableThumbprintsWithoutOpeningUpToEveryRoot)
{
    SignerLists lists = BuiltInSignerLists();
    lists.rootThumbprints = {std::nullopt};
    EXPECT_FALSE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
    lists.rootThumbprints.push_back(ParseThumbprint(FirstLineOf(L"unlisted-root.sha1")));
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
    lists.rootThumbprints = {};
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"unlisted-signer.dll")), lists));
}

TEST(FileSigner, RefusesOnlyTheListedSerial)
{
    SignerLists lists = BuiltInSignerLists();
    lists.refusedSerials = {L"01", SerialOf("Velcor Development")};
    EXPECT_FALSE(MatchFileSigner(Held(SignedProbe()), lists));
    EXPECT_TRUE(MatchFileSigner(Held(Sample(L"former-signer.dll")), lists));
}

TEST(FileSigner, JudgesTheCertificateAtTheStampedTime)
{
    const TempFolder folder;
    const auto matchesAt = [&](const wchar_t* sample, const char* time) {
        return MatchFileSigner(Held(Restamped(Sample(sample), time, folder / L"a.dll")), BuiltInSignerLists());
    };
    EXPECT_TRUE(matchesAt(L"stamped.dll", "210615123456"));
    EXPECT_FALSE(matchesAt(L"stamped.dll", "190615123456")) << "before the certificate was valid";
    EXPECT_FALSE(matchesAt(L"stamped.dll", "211315123456")) << "no such month";
    EXPECT_TRUE(matchesAt(L"stamped-expired.dll", "210615123456"));
    EXPECT_FALSE(matchesAt(L"stamped-expired.dll", "220615123456")) << "after it had expired";
}

TEST(SigningTime, IsReadFromARealTimeStamp)
{
    WIN32_FILE_ATTRIBUTE_DATA file;
    ASSERT_TRUE(GetFileAttributesExW(Sample(L"stamped.dll").c_str(), GetFileExInfoStandard, &file));

    std::optional<FILETIME> time;
    ASSERT_TRUE(ReadSigningTime(*EmbeddedSignature(Held(Sample(L"stamped.dll"))).Signer(0).value(), time));
    ASSERT_TRUE(time);
    EXPECT_NEAR(UnixSeconds(*time), UnixSeconds(file.ftLastWriteTime), 60);

    ASSERT_TRUE(ReadSigningTime(*EmbeddedSignature(Held(SignedProbe())).Signer(0).value(), time));
    EXPECT_FALSE(time);
}

TEST(SigningTime, IsReadFromACountersignature)
{
    const std::pair<std::string, const char*> cases[] = {
        {"\027\015210615123456Z", "1623760496"}, {"\027\015691231235959Z", "3155759999"},
        {"\027\015700101000000Z", "0"},          {"\030\01720210615123456Z", "none"},
        {"\027\0132106151234Z", "none"},         {"\027\01521061512345:Z", "malformed"},
    };
    for (const auto& [encodedTime, expected] : cases)
        EXPECT_EQ(TimeFromAttribute(szOID_RSA_counterSign, Countersignature(encodedTime)), expected) << encodedTime;
}

TEST(SigningTime, TellsABrokenStampFromNoStamp)
{
    const std::string cutOff = Countersignature("\027\015210615123456Z").substr(0, 30);
    for (const char* kind : {szOID_RSA_counterSign, "1.3.6.1.4.1.311.3.3.1"}) {
        EXPECT_EQ(TimeFromAttribute(kind, cutOff), "malformed") << kind;
        EXPECT_EQ(TimeFromAttribute(kind, "", 0), "malformed") << kind;
    }
    EXPECT_EQ(TimeFromAttribute("1.2.3.4", cutOff), "none");
}

TEST(EmbeddedSignature, KnowsWhoseKeyMadeIt)
{
    const EmbeddedSignature ours(Held(SignedProbe()));
    const EmbeddedSignature theirs(Held(Sample(L"stranger.dll")));
    const UniqueCertificate ourCertificate = ours.CertificateOf(*ours.Signer(0).value());
    EXPECT_TRUE(ours.IsSignedBy(0, ourCertificate.get()));
    EXPECT_FALSE(theirs.IsSignedBy(0, ourCertificate.get()));
}

TEST(ListFileSigner, IsTheOneCertificateOnAnUnchangedFile)
{
    const TempFolder folder;
    const std::wstring good = Sample(L"list-signer.dll");
    EXPECT_TRUE(CheckListFileSigner(good));
    for (const std::wstring& path : {SignedProbe(), UnsignedProbe(), WithChangedContent(good, folder / L"content.dll"),
                                     WithChangedSignature(good, folder / L"signature.dll"), std::wstring()})
        EXPECT_FALSE(CheckListFileSigner(path)) << path;
}

} // namespace
