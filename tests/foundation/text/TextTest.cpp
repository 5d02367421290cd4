#include "foundation/text/Text.h"
#include "foundation/text/Convert.h"
#include "foundation/text/Format.h"
#include "foundation/text/Path.h"

#include <gmock/gmock.h>

namespace Faltrix {
namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(Format, SpeaksTheWindowsDialectAtAnyLength)
{
    EXPECT_EQ(Format(L"%s %ls %hs %lld %0.3u 0x%08X 100%%", L"wide"s, L"%n%s", "narrow"s, -5'000'000'000LL, 7u, 255),
              L"wide %n%s narrow -5000000000 007 0x000000FF 100%");
    const std::wstring huge(1'000'000, L'x');
    EXPECT_TRUE(Format(L"<%s>", huge) == L"<" + huge + L">");
}

TEST(Format, RefusesFormatsThatDoNotMatchTheirArguments)
{
    using enum internal::FormatKind;
    EXPECT_TRUE(internal::FormatMatches<2>(L"%5d%% %-20.20s", {Number32, WideText}));
    for (const wchar_t* format : {L"", L"%d %d", L"%s", L"%lld", L"%n", L"%d %"})
        EXPECT_FALSE(internal::FormatMatches<1>(format, {Number32})) << format;
}

TEST(Convert, KeepsEmbeddedNulsAndStopsAtTheEndOfTheView)
{
    EXPECT_EQ(ToNarrow(L"\u00e9\0\u20ac"sv, CP_UTF8), "\xC3\xA9\0\xE2\x82\xAC"sv);
    EXPECT_EQ(ToWide("\xE9\0\x80 and more"sv.substr(0, 3), 1252), L"\u00e9\0\u20ac"sv);
}

TEST(Text, SplitsAtEverySeparator)
{
    EXPECT_THAT(SplitString(L"1..2.", L'.', false), ElementsAre(L"1", L"", L"2", L""));
    EXPECT_THAT(SplitString(L".1..2.", L'.', true), ElementsAre(L"1", L"2"));
    EXPECT_THAT(SplitString(L"", L'.', false), IsEmpty());
}

TEST(Text, ReadsTheLeadingNumber)
{
    const std::pair<const wchar_t*, int32_t> cases[] = {{L" 12abc", 12},
                                                        {L"abc", 0},
                                                        {L"", 0},
                                                        {L"-7", -7},
                                                        {L"+7", 7},
                                                        {L"99999999999999999999999", INT32_MAX},
                                                        {L"-2147483649", INT32_MIN}};
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(LeadingNumber(text), expected) << text;
}

TEST(Path, ComesApartAtTheLastSeparatorAndDot)
{
    constexpr std::wstring_view path = L"C:\\a.b\\c.d.dll";
    EXPECT_EQ(FolderOf(path), L"C:\\a.b\\");
    EXPECT_EQ(BaseNameOf(path), L"c.d");
    EXPECT_EQ(ExtensionOf(path), L".dll");
    EXPECT_EQ(ExtensionOf(L"C:\\a.b\\c"), L"");
    EXPECT_EQ(FileNameOf(L"c.dll"), L"c.dll");
}

} // namespace
} // namespace Faltrix
