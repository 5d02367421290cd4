// The project's one place for formatting wide text, in the Windows dialect of printf: %s and %ls take wide text, %hs
// narrow text, and only "ll" or "I64" a 64-bit number.
//
// A format is a compile-time constant and is checked against its arguments, so outside text can never be a format and
// a wrong specifier does not compile. std::wstring and std::string are passed as they are.
#pragma once

#include <array>
#include <cstdarg>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace Faltrix {
namespace internal {

enum class FormatKind { None, Number32, Number64, Floating, WideText, NarrowText };

template <typename T>
consteval FormatKind KindOfArgument()
{
    if constexpr (std::is_convertible_v<const T&, const wchar_t*> || std::is_same_v<T, std::wstring>)
        return FormatKind::WideText;
    else if constexpr (std::is_convertible_v<const T&, const char*> || std::is_same_v<T, std::string>)
        return FormatKind::NarrowText;
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        return sizeof(T) == 8 ? FormatKind::Number64 : FormatKind::Number32;
    else
        return std::is_same_v<T, double> ? FormatKind::Floating : FormatKind::None;
}

constexpr FormatKind KindOfSpecifier(std::wstring_view size, wchar_t conversion)
{
    if (conversion == L's')
        return size == L"h" ? FormatKind::NarrowText : FormatKind::WideText;
    if (conversion == L'f')
        return FormatKind::Floating;
    if (std::wstring_view(L"cdiuxX").find(conversion) != std::wstring_view::npos)
        return size == L"ll" || size == L"I64" ? FormatKind::Number64 : FormatKind::Number32;
    return FormatKind::None;
}

// One conversion of a format, from its '%' to its letter.
struct Conversion {
    size_t end = std::wstring_view::npos; // just past the letter; npos when the format ends before one
    bool isPercentSign = false;           // "%%", which takes no argument
    FormatKind kind = FormatKind::None;
};

constexpr Conversion ConversionAt(std::wstring_view format, size_t percent)
{
    const size_t size = format.find_first_not_of(L"-+ #.0123456789", percent + 1);
    const size_t letter = format.find_first_not_of(L"hlI64", size);
    if (letter == format.npos)
        return {};
    if (format[letter] == L'%')
        return {letter + 1, true};
    return {letter + 1, false, KindOfSpecifier(format.substr(size, letter - size), format[letter])};
}

template <size_t Count>
constexpr bool FormatMatches(std::wstring_view format, const std::array<FormatKind, Count>& arguments)
{
    size_t used = 0;
    for (size_t at = format.find(L'%'); at != format.npos; at = format.find(L'%', at)) {
        const Conversion conversion = ConversionAt(format, at);
        if (conversion.end == format.npos)
            return false;
        at = conversion.end;
        if (conversion.isPercentSign)
            continue;
        if (conversion.kind == FormatKind::None || used == Count || conversion.kind != arguments[used++])
            return false;
    }
    return used == Count;
}

// Not constexpr, so that reaching it puts its name into the compiler's error.
void TheFormatDoesNotMatchItsArguments();

template <typename... Args>
struct CheckedFormat {
    consteval CheckedFormat(const wchar_t* format) : text(format)
    {
        if (!FormatMatches<sizeof...(Args)>(format, {KindOfArgument<Args>()...}))
            TheFormatDoesNotMatchItsArguments();
    }

    const wchar_t* text;
};

template <typename T>
auto AsVariadic(const T& argument) noexcept
{
    if constexpr (std::is_same_v<T, std::wstring> || std::is_same_v<T, std::string>)
        return argument.c_str();
    else
        return argument;
}

std::wstring FormatUnchecked(const wchar_t* format, ...);
void AppendFormatUnchecked(std::wstring& text, const wchar_t* format, ...);
std::wstring FormatEscapedUnchecked(const wchar_t* format, ...);

} // namespace internal

// The type of a format parameter that is followed by arguments of the types `Args`.
template <typename... Args>
using FormatFor = internal::CheckedFormat<std::type_identity_t<Args>...>;

template <typename... Args>
std::wstring Format(FormatFor<Args...> format, const Args&... arguments)
{
    return internal::FormatUnchecked(format.text, internal::AsVariadic(arguments)...);
}

// Formats straight onto the end of `text`, which must not be among the arguments.
template <typename... Args>
void AppendFormat(std::wstring& text, FormatFor<Args...> format, const Args&... arguments)
{
    internal::AppendFormatUnchecked(text, format.text, internal::AsVariadic(arguments)...);
}

// For text that becomes a line of a log or of a console: as Format, but a control character other than a tab that an
// argument brings is written as an escape (\r, \n, \xNN), so that no argument can end a line or begin one. The format's
// own characters stay as they are, line breaks included.
template <typename... Args>
std::wstring FormatEscaped(FormatFor<Args...> format, const Args&... arguments)
{
    return internal::FormatEscapedUnchecked(format.text, internal::AsVariadic(arguments)...);
}

// For the interfaces whose signatures take an argument list. The result is as long as it needs to be.
std::wstring FormatV(const wchar_t* format, va_list arguments);

// FormatEscaped for an argument list, of the text that FormatV gives cut to its first `plainLength` characters: the
// escapes make the result longer, and they cut nothing.
std::wstring FormatEscapedV(const wchar_t* format, va_list arguments, size_t plainLength = std::wstring::npos);

// Whether the text holds a character that FormatEscaped writes as an escape when an argument brings it.
bool HoldsEscapedCharacter(std::wstring_view text) noexcept;

// Formats into `buffer` and cuts the text where the buffer leaves room for nothing but its NUL. It allocates nothing,
// so that a logger may take a statement of any length, or one made while memory runs out. The text is the one that
// FormatV gives, cut; it stays NUL-terminated in the buffer, which must not be empty.
std::wstring_view FormatIntoV(std::span<wchar_t> buffer, const wchar_t* format, va_list arguments) noexcept;

} // namespace Faltrix
