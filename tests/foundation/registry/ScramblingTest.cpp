// The expected bytes were worked out with a separate implementation in Python, for the default key texts.
#include "foundation/registry/ObfuscatedRegKey.h"
#include "foundation/registry/ObfuscationCipher.h"
#include "foundation/registry/StoredValue.h"
#include "foundation/registry/ValueScrambler.h"
#include "standins/machine/Registry.h"

#include <BuildSettings.h>
#include <gmock/gmock.h>

namespace Faltrix {
namespace {

using namespace std::literals;
using Bytes = std::vector<uint8_t>;

constexpr wchar_t kKey[] = L"SOFTWARE\\Velcor\\Test";

Bytes FromHex(std::string_view digits)
{
    Bytes bytes;
    for (; !digits.empty(); digits.remove_prefix(2))
        bytes.push_back(std::stoi(std::string(digits.substr(0, 2)), nullptr, 16));
    return bytes;
}

Standin::RegistryValue Binary(const Bytes& bytes)
{
    return {REG_BINARY, {bytes.begin(), bytes.end()}};
}

const Bytes kTextBlob = FromHex("51565247010000000400000001000000622075c385988a008f42d08d4e8a3c875e07d7fb");
const Bytes kPlaintext = {'P', 'l', 'a', 'i', 'n', 't', 'e', 'x', 't'};

Bytes Encoded(std::string_view key, int rounds)
{
    Bytes bytes = kPlaintext;
    EXPECT_TRUE(ObfuscationCipher(key, rounds).Encode(bytes, bytes));
    return bytes;
}

TEST(Rc4, GivesTheKeystreamOfRfc6229)
{
    Rc4 stream("\x01\x02\x03\x04\x05");
    for (const uint8_t expected : FromHex("b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"))
        ASSERT_EQ(stream.Next(), expected);
}

TEST(ObfuscationCipher, DecodesWhatItEncodedForAnyNumberOfRounds)
{
    EXPECT_EQ(Encoded("Key", 3), FromHex("af1e05c3a324a76a3f"));
    EXPECT_EQ(Encoded("", -1), Encoded(BuildSettings::kScrambleDefaultKey, 1));
    for (const int rounds : {1, 2, 5, 6, 9}) {
        Bytes bytes = Encoded("Key", rounds);
        EXPECT_TRUE(ObfuscationCipher("Key", rounds).Decode(bytes, bytes));
        EXPECT_EQ(bytes, kPlaintext) << rounds;
    }
}

TEST(Md5Digest, IsThatOfRfc1321AndNeedsDataAndSixteenBytes)
{
    const Bytes abc = {'a', 'b', 'c'};
    Bytes digest(16);
    EXPECT_EQ(ComputeMd5Digest(abc, digest), 0);
    EXPECT_EQ(digest, FromHex("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(VerifyMd5Digest(abc, digest), 0);
    EXPECT_EQ(VerifyMd5Digest(kPlaintext, digest), -1);

    EXPECT_EQ(VerifyMd5Digest({}, FromHex("d41d8cd98f00b204e9800998ecf8427e")), -1);
    for (const size_t size : {17, 15, 0}) {
        digest.resize(size);
        EXPECT_EQ(VerifyMd5Digest(abc, digest), -1) << size;
        EXPECT_EQ(ComputeMd5Digest(abc, digest), -1) << size;
    }
}

TEST(ValueScrambler, RefusesEveryAlteredOrShortenedBlob)
{
    for (size_t at = 0; at < kTextBlob.size(); ++at) {
        Bytes altered = kTextBlob;
        altered[at] ^= 0x40;
        EXPECT_EQ(UnwrapRegistryValue(altered, nullptr, nullptr, nullptr), ERROR_INVALID_DATA) << at;
        EXPECT_EQ(UnwrapRegistryValue({kTextBlob.data(), at}, nullptr, nullptr, nullptr), ERROR_INVALID_DATA) << at;
    }
}

TEST(ValueScrambler, ReportsTooLittleRoom)
{
    Bytes room(35);
    DWORD size = 3;
    EXPECT_EQ(UnwrapRegistryValue(kTextBlob, nullptr, room.data(), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(WrapRegistryValue(Bytes(4), REG_DWORD, room), ERROR_INSUFFICIENT_BUFFER);
    ScrambledIniHeader header;
    EXPECT_EQ(WrapIniValue(Bytes(36), REG_SZ, header, room), ERROR_INVALID_PARAMETER);
}

class ObfuscatedRegKey : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey), ERROR_SUCCESS); }

    CObfuscatedRegKey key;
    std::wstring text;
};

TEST_F(ObfuscatedRegKey, StoresTextAsTheKnownBlob)
{
    EXPECT_EQ(key.SetStringValue(L"v", L"d\u00e9"), ERROR_SUCCESS);
    EXPECT_EQ(Standin::GetValue(kKey, L"v"), Binary(kTextBlob));
    EXPECT_EQ(key.QueryStringValue(L"v", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"d\u00e9");
}

TEST_F(ObfuscatedRegKey, ReadsALaterVersionsTextWithoutItsTerminator)
{
    Standin::SetValue(kKey, L"v",
                      Binary(FromHex("5156524702000000020000000100000069322e4b3d01e1870ef748ed8e673dbd59a3")));
    EXPECT_EQ(key.QueryStringValue(L"v", text), ERROR_SUCCESS);
    EXPECT_EQ(text, L"ab");
}

TEST_F(ObfuscatedRegKey, ReadsBackLongValuesAndOtherStringTypes)
{
    const std::wstring longText(5000, L'\u20ac');
    for (const DWORD type : {REG_SZ, REG_EXPAND_SZ}) {
        ASSERT_EQ(key.SetStringValue(L"v", longText.c_str(), type), ERROR_SUCCESS);
        text.clear();
        EXPECT_EQ(key.QueryStringValue(L"v", text), ERROR_SUCCESS);
        EXPECT_TRUE(text == longText);
    }
}

TEST_F(ObfuscatedRegKey, ZeroFillsAListBufferThatIsTooSmall)
{
    ASSERT_EQ(key.SetMultiStringValue(L"v", L"ab\0\u00e9\0"), ERROR_SUCCESS);
    std::wstring buffer(6, L'x');
    DWORD bytes = 10;
    EXPECT_EQ(key.QueryValue(L"v", nullptr, buffer.data(), &bytes), ERROR_MORE_DATA);
    EXPECT_EQ(bytes, 12u);
    EXPECT_EQ(buffer, L"\0\0\0\0\0x"s);
    EXPECT_EQ(key.QueryValue(L"v", nullptr, buffer.data(), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(buffer, L"ab\0\u00e9\0\0"s);
}

TEST_F(ObfuscatedRegKey, TakesAPlainValueForInvalidData)
{
    DWORD number = 7;
    EXPECT_EQ(key.QueryDWORDValue(L"v", number), ERROR_FILE_NOT_FOUND);
    Standin::SetNumber(kKey, L"v", 1);
    EXPECT_EQ(key.QueryDWORDValue(L"v", number), ERROR_INVALID_DATA);
    EXPECT_EQ(number, 7u);

    EXPECT_EQ(key.SetDWORDValue(L"v", 1), ERROR_SUCCESS);
    const Standin::RegistryValue stored = Standin::GetValue(kKey, L"v").value();
    EXPECT_EQ(stored.type, DWORD{REG_BINARY});
    EXPECT_EQ(stored.bytes.size(), 36u);
    EXPECT_EQ(stored.bytes.substr(0, 16), "QVRG\1\0\0\0\4\0\0\0\4\0\0\0"s) << "4 bytes of REG_DWORD";
    EXPECT_EQ(key.QueryDWORDValue(L"v", number), ERROR_SUCCESS);
    EXPECT_EQ(number, 1u);
}

TEST(StoredValue, NeverReadsAListPastItsLength)
{
    std::wstring buffer(6, L'x');
    DWORD bytes = 12;
    EXPECT_EQ(AnsiMultiToWide(CP_UTF8, "a\0bcdef"sv.substr(0, 4), buffer.data(), &bytes), ERROR_SUCCESS);
    EXPECT_EQ(buffer, L"a\0bc\0\0"s);
}

} // namespace
} // namespace Faltrix
