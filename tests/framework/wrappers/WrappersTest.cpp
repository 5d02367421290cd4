// Only the operations that do more than hand their arguments on.
#include "framework/wrappers/PathAPI.h"
#include "framework/wrappers/RegistryAPI.h"

#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

namespace {

TEST(PathAPI, WritesTextWithLineEnds)
{
    const Testing::TempFolder folder;
    const std::wstring file = folder / L"text";
    Quenra::PathAPI api;

    ASSERT_TRUE(api.writeFileContents(file, L"a\n\x00E9"));
    EXPECT_EQ(Standin::ReadFileBytes(file), "a\r\n\xE9\r\n");
    ASSERT_TRUE(api.writeFileContents(file, L""));
    EXPECT_EQ(Standin::ReadFileBytes(file), "\r\n");

    EXPECT_FALSE(api.writeFileContents(file, L"\x20AC"));
    EXPECT_EQ(Standin::ReadFileBytes(file), "\r\n");
    EXPECT_FALSE(api.writeFileContents(folder / L"missing\\text", L"a"));
}

TEST(PathAPI, ReadsOneCharacterAByte)
{
    const Testing::TempFolder folder;
    const std::wstring file = folder / L"text";
    Quenra::PathAPI api;
    std::wstring contents = L"kept";
    EXPECT_FALSE(api.readFileContents(file, contents));
    EXPECT_EQ(contents, L"kept");

    const std::pair<std::string, std::wstring> cases[] = {
        {"a\r\n\xE9\r\r\n\n", L"a\n\x00E9\r\n\n"},
        {std::string(4095, 'x') + "\r\ny", std::wstring(4095, L'x') + L"\ny"},
        {"", L""},
    };
    for (const auto& [bytes, text] : cases) {
        Standin::WriteFileBytes(file, bytes);
        EXPECT_TRUE(api.readFileContents(file, contents));
        EXPECT_EQ(contents, text);
    }
}

TEST(RegistryAPI, WritesItsResultOnlyOnSuccess)
{
    const std::wstring key = L"SOFTWARE\\Velcor\\Test";
    Standin::SetText(key, L"longest", std::wstring(259, L'x'));
    Standin::SetText(key, L"too long", std::wstring(260, L'y'));
    Standin::SetNumber(key, L"number", 7);
    Quenra::RegistryAPI api;

    std::wstring text;
    EXPECT_EQ(api.readString(key, L"longest", text), MODULE_STATUS_SUCCESS);
    for (const wchar_t* name : {L"too long", L"number", L"missing"})
        EXPECT_EQ(api.readString(key, name, text), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(text, std::wstring(259, L'x'));

    DWORD number = 0;
    EXPECT_EQ(api.readDword(key, L"number", number), MODULE_STATUS_SUCCESS);
    EXPECT_EQ(api.readDword(key, L"longest", number), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(api.readDword(key + L"\\Missing", L"number", number), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(number, 7u);
}

} // namespace
