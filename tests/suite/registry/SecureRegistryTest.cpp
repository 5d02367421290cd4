#include "suite/registry/SecureRegistry.h"

#include "foundation/registry/ObfuscatedRegKey.h"
#include "foundation/win/Handles.h"
#include "standins/machine/Registry.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

#include <sddl.h>

namespace {

using namespace std::string_literals;
using namespace Standin;
using testing::ElementsAre;

constexpr wchar_t kKey[] = L"SOFTWARE\\Velcor\\Store\\Test";
constexpr wchar_t kName[] = L"value";

std::string BytesOf(std::wstring_view text)
{
    return {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t)};
}

struct Read {
    // The buffer starts as '#' and has two bytes more than the store is told of.
    Read(DWORD room, DWORD flags = kSecureRegPlain) : size(room), buffer(room + 2, '#')
    {
        result = SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, kName, &type, buffer.data(), &size, flags);
        EXPECT_EQ(buffer.substr(room), "##");
        buffer.resize(room);
    }

    DWORD result;
    DWORD type = REG_NONE;
    DWORD size;
    std::string buffer;
};

DWORD Write(DWORD type, const std::string& bytes, DWORD flags)
{
    return SecureRegWriteValue(HKEY_LOCAL_MACHINE, kKey, kName, type, bytes.data(), bytes.size(), flags);
}

TEST(SecureRegistry, GivesBackEachTypeAndTellsTheSizeThatItNeeds)
{
    const RegistryValue values[] = {
        {REG_SZ, BytesOf(L"en-US\0"s)},
        {REG_SZ, BytesOf(L"\0"s)},
        {REG_SZ, BytesOf(std::wstring(1000, L'\u00E9') + L'\0')},
        {REG_MULTI_SZ, BytesOf(L"one\0tw\u00F6\0\0"s)},
        {REG_DWORD, "\x01\x00\x03\x80"s},
        {REG_BINARY, "a\0b"s},
    };
    for (const DWORD flags : {kSecureRegPlain, kSecureRegScrambled}) {
        for (const auto& [type, bytes] : values) {
            SCOPED_TRACE(testing::Message() << "flags " << flags << ", type " << type << ", size " << bytes.size());
            ASSERT_EQ(Write(type, bytes, flags), 0u);
            if (flags == kSecureRegPlain) {
                EXPECT_EQ(GetValue(kKey, kName), (RegistryValue{type, bytes}));
            }

            const Read exact(bytes.size(), flags);
            EXPECT_THAT((std::array{exact.result, exact.type, exact.size}), ElementsAre(0, type, bytes.size()));
            EXPECT_EQ(exact.buffer, bytes);
            EXPECT_EQ(Read(bytes.size() + 100, flags).size, bytes.size());

            const Read tight(bytes.size() - 1, flags);
            EXPECT_THAT((std::array{tight.result, tight.size}), ElementsAre(ERROR_MORE_DATA, bytes.size()));
            // A scrambled text is zero-filled only when it is a list.
            if (type == REG_MULTI_SZ || (flags == kSecureRegPlain && type == REG_SZ)) {
                EXPECT_EQ(tight.buffer, std::string(bytes.size() - 1, '\0'));
            }

            DWORD size = 0;
            EXPECT_EQ(SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, kName, nullptr, nullptr, &size, flags), 0u);
            EXPECT_EQ(size, bytes.size());
        }
    }
}

TEST(SecureRegistry, WritesTextUpToItsNulAndThroughTheAnsiCodePage)
{
    ASSERT_EQ(SecureRegWriteValue(HKEY_LOCAL_MACHINE, kKey, kName, REG_SZ, L"caf\u00E9 \u65E5", 1, 0), 0u);
    EXPECT_EQ(GetText(kKey, kName), L"caf\u00E9 ?");

    ASSERT_EQ(SecureRegWriteValue(HKEY_LOCAL_MACHINE, kKey, kName, REG_SZ, L"text", 0, 0), 0u);
    EXPECT_EQ(GetValue(kKey, kName), (RegistryValue{REG_SZ, ""}));
    const Read read(4);
    EXPECT_THAT((std::array{read.result, read.size}), ElementsAre(0, 0));
}

TEST(SecureRegistry, TerminatesTextThatWasStoredWithoutItsNul)
{
    // 256 fills the buffer of the first query to its last byte.
    for (const size_t length : {3, 256, 257}) {
        const std::wstring text(length, L'x');
        for (const auto& [type, end] : {std::pair(REG_SZ, L"\0"s), std::pair(REG_MULTI_SZ, L"\0\0"s)}) {
            SetValue(kKey, kName, {DWORD(type), BytesOf(text)});
            const Read read(600);
            EXPECT_EQ(read.buffer.substr(0, read.size), BytesOf(text + end)) << length << ", type " << type;
        }
    }
}

TEST(SecureRegistry, CreatesNothingButOnAWrite)
{
    const size_t handles = Testing::OpenHandleCount();
    EXPECT_EQ(SecureRegDeleteValue(HKEY_LOCAL_MACHINE, kKey, kName), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(Read(4).result, DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_FALSE(KeyExists(L"SOFTWARE\\Velcor"));

    ASSERT_EQ(SecureRegWriteNumber(HKEY_LOCAL_MACHINE, kKey, kName, 7), 0u);
    EXPECT_EQ(GetNumber(kKey, kName), 7u);
    EXPECT_EQ(SecureRegDeleteValue(HKEY_LOCAL_MACHINE, kKey, kName), 0u);
    EXPECT_TRUE(KeyExists(kKey));

    const Read missing(4);
    EXPECT_EQ(missing.result, DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(missing.buffer, "####");
    EXPECT_EQ(Testing::OpenHandleCount(), handles);
}

TEST(SecureRegistry, NullNamesMeanTheRootItselfAndItsDefaultValue)
{
    Faltrix::UniqueKey root;
    ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, kKey, root.put()), 0);
    ASSERT_EQ(SecureRegWriteText(root.get(), nullptr, nullptr, L"default"), 0u);
    EXPECT_EQ(GetText(kKey, L""), L"default");

    std::wstring text;
    EXPECT_EQ(SecureRegReadText(root.get(), L"", L"", text), 0u);
    EXPECT_EQ(text, L"default");
    EXPECT_EQ(SecureRegDeleteValue(root.get(), nullptr, nullptr), 0u);
    EXPECT_EQ(GetValue(kKey, L""), std::nullopt);
}

TEST(SecureRegistry, StoresAScrambledBlobAndRefusesAnythingElse)
{
    ASSERT_EQ(SecureRegWriteText(HKEY_LOCAL_MACHINE, kKey, kName, L"\u00E9", kSecureRegScrambled), 0u);
    const RegistryValue blob = GetValue(kKey, kName).value();
    EXPECT_EQ(blob.type, DWORD{REG_BINARY});
    ASSERT_EQ(blob.bytes.size(), 34u);
    EXPECT_EQ(blob.bytes.substr(0, 16), "QVRG\1\0\0\0\2\0\0\0\1\0\0\0"s);
    EXPECT_NE(blob.bytes.substr(32), "\xE9\0"s);

    EXPECT_EQ(SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, kName, nullptr, nullptr, nullptr, kSecureRegScrambled),
              DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(Write(REG_BINARY, "", kSecureRegScrambled), DWORD{ERROR_INVALID_PARAMETER});

    RegistryValue changed = blob;
    changed.bytes[32] ^= 1;
    for (const RegistryValue& value :
         {changed, {REG_BINARY, blob.bytes.substr(0, 31)}, {REG_NONE, blob.bytes}, {REG_SZ, BytesOf(L"plain\0"s)}}) {
        SetValue(kKey, kName, value);
        EXPECT_EQ(Read(100, kSecureRegScrambled).result, DWORD{ERROR_INVALID_DATA});
    }
}

TEST(SecureRegistry, SharesScrambledValuesWithTheKeyWrapper)
{
    Faltrix::CObfuscatedRegKey key;
    ASSERT_EQ(key.Create(HKEY_LOCAL_MACHINE, kKey), 0u);
    std::wstring text;
    DWORD number = 0;

    ASSERT_EQ(SecureRegWriteText(HKEY_LOCAL_MACHINE, kKey, L"text", L"from the store", kSecureRegScrambled), 0u);
    ASSERT_EQ(SecureRegWriteNumber(HKEY_LOCAL_MACHINE, kKey, L"number", 2720, kSecureRegScrambled), 0u);
    EXPECT_EQ(key.QueryStringValue(L"text", text), 0u);
    EXPECT_EQ(key.QueryDWORDValue(L"number", number), 0u);
    EXPECT_EQ(std::pair(text, number), std::pair(L"from the store"s, DWORD{2720}));

    ASSERT_EQ(key.SetStringValue(L"text", L"from the wrapper"), 0u);
    ASSERT_EQ(key.SetDWORDValue(L"number", 1033), 0u);
    EXPECT_EQ(SecureRegReadText(HKEY_LOCAL_MACHINE, kKey, L"text", text, 100, kSecureRegScrambled), 0u);
    EXPECT_EQ(SecureRegReadNumber(HKEY_LOCAL_MACHINE, kKey, L"number", number, kSecureRegScrambled), 0u);
    EXPECT_EQ(std::pair(text, number), std::pair(L"from the wrapper"s, DWORD{1033}));
}

// A scrambled value may be a secret, such as a cookie kept for the system's processes.
TEST(SecureRegistry, LeavesTheTextOfAScrambledValueInNoBlockThatItFrees)
{
    const std::wstring secret = L"session=9f8e7d6c5b4a39281706f5e4d3c2b1a0";
    const std::string list = BytesOf(secret + L'\0' + L"second" + L'\0' + L'\0');
    const std::vector<std::string> forms = {BytesOf(secret), std::string(secret.begin(), secret.end())};
    std::wstring text = L"what the caller held before";
    std::string multi(2 * list.size(), '\0');
    DWORD size = static_cast<DWORD>(multi.size());
    DWORD type = REG_NONE;

    const auto writeAndRead = [&] {
        EXPECT_EQ(SecureRegWriteText(HKEY_LOCAL_MACHINE, kKey, kName, secret, kSecureRegScrambled), 0u);
        EXPECT_EQ(SecureRegReadLongText(HKEY_LOCAL_MACHINE, kKey, kName, text, kSecureRegScrambled), 0u);
        EXPECT_EQ(Write(REG_MULTI_SZ, list, kSecureRegScrambled), 0u);
        EXPECT_EQ(SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, kName, &type, multi.data(), &size, kSecureRegScrambled),
                  0u);
    };
    EXPECT_EQ(Testing::FreedBlocksHolding(forms, writeAndRead), 0);
    EXPECT_EQ(text, secret);
    EXPECT_EQ(multi.substr(0, size), list);
}

TEST(SecureRegistry, TypedReadsTakeOnlyTheirOwnTypeAndWhatFits)
{
    const struct {
        RegistryValue value;
        DWORD textResult;
        std::wstring text;
        DWORD numberResult;
        DWORD number;
    } cases[] = {
        {{REG_SZ, BytesOf(L"1234\0"s)}, 0, L"1234", ERROR_UNSUPPORTED_TYPE, 99},
        {{REG_SZ, BytesOf(L"12345\0"s)}, ERROR_MORE_DATA, L"old", ERROR_UNSUPPORTED_TYPE, 99},
        {{REG_SZ, ""}, 0, L"", ERROR_UNSUPPORTED_TYPE, 99},
        {{REG_EXPAND_SZ, BytesOf(L"1\0"s)}, ERROR_UNSUPPORTED_TYPE, L"old", ERROR_UNSUPPORTED_TYPE, 99},
        {{REG_BINARY, BytesOf(L"12")}, ERROR_UNSUPPORTED_TYPE, L"old", ERROR_UNSUPPORTED_TYPE, 99},
        {{REG_DWORD, "\5\0\0\0"s}, ERROR_UNSUPPORTED_TYPE, L"old", 0, 5},
        {{REG_DWORD, "\5"}, ERROR_UNSUPPORTED_TYPE, L"old", ERROR_INVALID_DATA, 99},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        SetValue(kKey, kName, test.value);
        std::wstring text = L"old";
        DWORD number = 99;
        EXPECT_EQ(SecureRegReadText(HKEY_LOCAL_MACHINE, kKey, kName, text, 10), test.textResult);
        EXPECT_EQ(SecureRegReadNumber(HKEY_LOCAL_MACHINE, kKey, kName, number), test.numberResult);
        EXPECT_EQ(std::pair(text, number), std::pair(test.text, test.number));
    }
}

// Each answer is held against what a write and a read of the text give back.
TEST(SecureRegistry, TellsWhetherATextWouldBeReadBackWhole)
{
    using enum SecureRegTextFit;
    const std::wstring longest(kSecureRegTextBytes / sizeof(wchar_t) - 1, L'x');
    const struct {
        std::wstring text;
        DWORD bufferBytes;
        SecureRegTextFit fit;
    } cases[] = {
        {L"en-US", kSecureRegTextBytes, Whole},
        {L"", kSecureRegTextBytes, Whole},
        {longest, kSecureRegTextBytes, Whole},
        {longest + L'x', kSecureRegTextBytes, TooLong},
        {L"1234", 10, Whole},
        {L"12345", 10, TooLong},
        {L"caf\u00E9 \u20AC", kSecureRegTextBytes, Whole},
        {L"\u0440\u0443-RU", kSecureRegTextBytes, OutsideCodePage},
        // The code page would take it, best fitted to fr-FR.
        {L"\uFF46\uFF52-FR", kSecureRegTextBytes, OutsideCodePage},
        {L"a\xD800", kSecureRegTextBytes, OutsideCodePage},
        {std::wstring(300, L'\u0440'), kSecureRegTextBytes, TooLong},
    };
    for (const auto& [text, bufferBytes, fit] : cases) {
        SCOPED_TRACE(testing::Message() << text.size() << " characters, " << bufferBytes << " bytes");
        EXPECT_EQ(SecureRegFitOfText(text, bufferBytes), fit);

        ASSERT_EQ(SecureRegWriteText(HKEY_LOCAL_MACHINE, kKey, kName, text), 0u);
        std::wstring back;
        const DWORD result = SecureRegReadText(HKEY_LOCAL_MACHINE, kKey, kName, back, bufferBytes);
        EXPECT_EQ(result == ERROR_SUCCESS && back == text, fit == Whole);
        EXPECT_EQ(result == ERROR_MORE_DATA, fit == TooLong);
    }
}

bool EveryoneMayRead(const std::wstring& path)
{
    Faltrix::UniqueKey key;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, READ_CONTROL, key.put()), 0);
    std::array<BYTE, 1024> descriptor{};
    DWORD size = descriptor.size();
    EXPECT_EQ(RegGetKeySecurity(key.get(), DACL_SECURITY_INFORMATION, descriptor.data(), &size), 0);
    Faltrix::UniqueLocal<wchar_t> text;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                         text.put(), nullptr);
    return text && std::wstring_view(text.get()).find(L";KR;;;WD)") != std::wstring_view::npos;
}

TEST(SecureRegistry, OpensAKeyToEveryoneOnlyAsTheFlagsSay)
{
    const std::wstring child = kKey + L"\\Child"s;
    const struct {
        DWORD flags;
        bool exists;
        bool shared;
    } cases[] = {
        {kSecureRegPlain, false, false},    {kSecureRegShareNewKey, false, true}, {kSecureRegShareNewKey, true, false},
        {kSecureRegShareTree, false, true}, {kSecureRegShareTree, true, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(&test - cases);
        DeleteKey(kKey);
        if (test.exists)
            CreateKey(child);
        ASSERT_EQ(SecureRegWriteNumber(HKEY_LOCAL_MACHINE, kKey, kName, 1, test.flags), 0u);
        EXPECT_EQ(GetNumber(kKey, kName), 1u);
        EXPECT_EQ(EveryoneMayRead(kKey), test.shared);
        if (test.exists) {
            EXPECT_EQ(EveryoneMayRead(child), test.shared);
        }
    }
}

} // namespace
