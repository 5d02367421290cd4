#include "foundation/text/ProductKey.h"

#include "foundation/text/Text.h"

#include <algorithm>
#include <cwctype>

namespace Faltrix {
namespace {

constexpr size_t kNotFound = std::wstring_view::npos;
constexpr std::wstring_view kMemberName = L"product_key";

size_t Skip(std::wstring_view text, size_t at, std::wstring_view units)
{
    return std::min(text.find_first_not_of(units, at), text.size());
}

bool IsQuote(std::wstring_view text, size_t at)
{
    return at < text.size() && (text[at] == L'"' || text[at] == L'\'');
}

// Reads one character and moves on. A JSON parser accepts \uXXXX for any letter of a name, so this does too.
wchar_t TakeCharacter(std::wstring_view text, size_t& at)
{
    const std::wstring_view escape = text.substr(at, 6);
    if (escape.size() == 6 && escape.starts_with(L"\\u00") && HexDigitValue(escape[4]) >= 0 &&
        HexDigitValue(escape[5]) >= 0) {
        at += escape.size();
        return static_cast<wchar_t>(HexDigitValue(escape[4]) * 16 + HexDigitValue(escape[5]));
    }
    return text[at++];
}

// The enrollment module's flat reader overlooks quotation marks anywhere in a name, and white space of any kind around
// it. Whatever it takes for the member must be blanked too.
size_t SkipToColon(std::wstring_view text, size_t at)
{
    while (at < text.size() && (text[at] == L'"' || std::iswspace(text[at])))
        ++at;
    return at;
}

// Where the value begins when the member's name stands at `at`.
size_t FindValueStart(std::wstring_view text, size_t at)
{
    for (const wchar_t letter : kMemberName) {
        if (letter != kMemberName.front())
            at = Skip(text, at, L"\"");
        if (at == text.size() || ToLowerAscii(TakeCharacter(text, at)) != letter)
            return kNotFound;
    }

    const size_t closingQuote = Skip(text, at, L"\\");
    const bool quoted = IsQuote(text, closingQuote);
    at = Skip(text, quoted ? closingQuote + 1 : at, kWhiteSpace);

    const size_t colon = SkipToColon(text, at);
    if (colon < text.size() && (text[colon] == L':' || text[colon] == L'='))
        at = Skip(text, colon + 1, L": \t\r\n");
    else if (!quoted)
        return kNotFound;

    const bool hasValue = at < text.size() && std::wstring_view(L",}]").find(text[at]) == kNotFound;
    return hasValue ? at : kNotFound;
}

// The end of the string whose opening quotation mark, behind `escapes` backslashes, stands at `at`. Each level of
// quoting doubles the backslashes, which tells a closing mark from one that is part of the string.
size_t FindStringEnd(std::wstring_view text, size_t at, size_t escapes)
{
    const wchar_t quote = text[at];
    size_t backslashes = 0;
    while (++at < text.size()) {
        if (text[at] == quote && backslashes % (2 * (escapes + 1)) == escapes)
            return at + 1;
        backslashes = text[at] == L'\\' ? backslashes + 1 : 0;
    }
    return text.size();
}

// A value reaches to the first comma or closing bracket that is outside its own strings and brackets, or to the name
// of another member of this name that a malformed text puts where the value seems to go on. That member is blanked on
// its own, because where its value ends is best told from its own beginning.
size_t FindValueEnd(std::wstring_view text, size_t at)
{
    size_t end = at;
    for (size_t depth = 0; at < text.size(); at = Skip(text, end, kWhiteSpace)) {
        const size_t next = Skip(text, at, L"\\");
        if (IsQuote(text, next)) {
            end = FindStringEnd(text, next, next - at);
            continue;
        }
        if (depth == 0 && FindValueStart(text, at) != kNotFound)
            break;

        const bool closes = text[at] == L'}' || text[at] == L']';
        if (depth == 0 && (closes || text[at] == L','))
            break;
        if (text[at] == L'{' || text[at] == L'[')
            ++depth;
        else if (closes)
            --depth;
        end = std::max(next, at + 1);
    }
    return end;
}

} // namespace

std::wstring BlankProductKey(std::wstring_view text)
{
    std::wstring result;
    size_t copied = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t start = FindValueStart(text, at);
        if (start == kNotFound) {
            ++at;
            continue;
        }

        const size_t opening = Skip(text, start, L"\\");
        const std::wstring_view quote = IsQuote(text, opening) ? text.substr(start, opening + 1 - start) : L"\"";
        result.append(text.substr(copied, start - copied)).append(quote).append(quote);
        at = copied = FindValueEnd(text, start);
    }
    result.append(text.substr(copied));
    return result;
}

} // namespace Faltrix
