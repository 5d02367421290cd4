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

TEST(Format, EscapesTheControlCharactersThatArgumentsBring)
{
    EXPECT_EQ(FormatEscaped(L"applang %s ...", L"de-DE\r\n01/01/2030 01:01:01 AM$ -- (Error)$ x"s),
              L"applang de-DE\\r\\n01/01/2030 01:01:01 AM$ -- (Error)$ x ...");
    EXPECT_EQ(FormatEscaped(L"API response:\n%s\r\n", L"{\n\"a\":\t1}\n"s), L"API response:\n{\\n\"a\":\t1}\\n\r\n");
    EXPECT_EQ(FormatEscaped(L"%ls|%hs|%c|%c", L"\x1B[2J\x7F\x85\x9F\xA0\u2028", "\x01\n", L'\n', L'n'),
              L"\\x1B[2J\\x7F\\x85\\x9F\xA0\u2028|\\x01\\n|\\n|n");
    // Widths and precisions count the characters as they are.
    EXPECT_EQ(FormatEscaped(L"[%5.3s][%-4s][%03d][%lld%%]", L"\nabcd", L"\r", 7, -1LL), L"[  \\nab][\\r   ][007][-1%]");
    EXPECT_EQ(
        FormatEscaped(L"%s %ls %hs %lld %0.3u 0x%08X 100%%", L"wide"s, L"%n%s", "narrow"s, -5'000'000'000LL, 7u, 255),
        Format(L"%s %ls %hs %lld %0.3u 0x%08X 100%%", L"wide"s, L"%n%s", "narrow"s, -5'000'000'000LL, 7u, 255));
}

// The cut falls where it falls in the text as it is, whatever an escape adds.
std::wstring EscapedCut(size_t plainLength, const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    std::wstring text = FormatEscapedV(format, arguments, plainLength);
    va_end(arguments);
    return text;
}

TEST(Format, CutsTheTextAsItIsBeforeItEscapes)
{
    const std::pair<size_t, std::wstring> cases[] = {{0, L""},
                                                     {2, L"\n\n"},
                                                     {3, L"\n\n\\n"},
                                                     {5, L"\n\n\\n\\r4"},
                                                     {9, L"\n\n\\n\\r45\\x077\n"},
                                                     {100, L"\n\n\\n\\r45\\x077\n"}};
    for (const auto& [length, expected] : cases)
        EXPECT_EQ(EscapedCut(length, L"\n\n%s%d\n", L"\n\r45\a", 7), expected) << length;
    // An unchecked format is taken as an argument from the first conversion that it does not know.
    EXPECT_EQ(EscapedCut(100, L"\n%d %p\n", 1, nullptr), L"\n1 " + internal::FormatUnchecked(L"%p", nullptr) + L"\\n");
}

TEST(Convert, TellsWhetherACodePageHoldsAText)
{
    const std::tuple<const wchar_t*, UINT, bool> cases[] = {
        {L"", 1252, true},
        {L"de-DE \u00e9\u20ac\r\n?", 1252, true},
        {L"\u0440\u0443-RU", 1252, false},
        {L"\uFF02", 1252, false}, // a look-alike of '"' would do
        {L"\xD800", 1252, false},
        {L"\u0440\u0443-RU", 1251, true},
        {L"\u0440\u0443-RU \U0001F600", CP_UTF8, true},
    };
    for (const auto& [text, codePage, held] : cases)
        EXPECT_EQ(CanRepresent(text, codePage), held) << codePage << ' ' << testing::PrintToString(text);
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
