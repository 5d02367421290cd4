// Small operations on UTF-16 text. None of them depends on a locale. Returned views point into the argument.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Faltrix {

inline constexpr std::wstring_view kWhiteSpace = L" \t\n\v\f\r";

constexpr const wchar_t* OrEmpty(const wchar_t* text) noexcept
{
    return text ? text : L"";
}

constexpr bool IsNullOrEmpty(const wchar_t* text) noexcept
{
    return !text || !*text;
}

// The text in a buffer: up to its first NUL, and never past its end.
constexpr std::wstring_view UpToNul(std::span<const wchar_t> buffer)
{
    const std::wstring_view text(buffer.data(), buffer.size());
    return text.substr(0, text.find(L'\0'));
}

constexpr std::string_view UpToNul(std::span<const char> buffer)
{
    const std::string_view text(buffer.data(), buffer.size());
    return text.substr(0, text.find('\0'));
}

// A list of strings that ends with an empty one, with all its terminators.
constexpr std::wstring_view WholeMultiString(const wchar_t* list)
{
    const wchar_t* end = list;
    while (*end)
        end += std::wstring_view(end).size() + 1;
    return {list, end + 1};
}

constexpr wchar_t ToLowerAscii(wchar_t unit) noexcept
{
    return unit >= L'A' && unit <= L'Z' ? static_cast<wchar_t>(unit - L'A' + L'a') : unit;
}

// The value of a hexadecimal digit, or -1.
constexpr int HexDigitValue(wchar_t unit) noexcept
{
    const size_t value = std::wstring_view(L"0123456789abcdef").find(ToLowerAscii(unit));
    return value == std::wstring_view::npos ? -1 : static_cast<int>(value);
}

std::wstring ToLowerAscii(std::wstring_view text);

// Compares as the file system and the registry compare names.
bool EqualsIgnoreCase(std::wstring_view left, std::wstring_view right) noexcept;

std::wstring_view Trim(std::wstring_view text, std::wstring_view blanks = kWhiteSpace);

// The decimal number that the text begins with, after white space and a sign; 0 when there is none. A number that does
// not fit gives the nearest that does.
int32_t LeadingNumber(std::wstring_view text);

// An empty text has no pieces.
std::vector<std::wstring> SplitString(std::wstring_view text, wchar_t separator, bool skipEmpty);

} // namespace Faltrix
