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

template <size_t Count>
constexpr bool FormatMatches(std::wstring_view format, const std::array<FormatKind, Count>& arguments)
{
    size_t used = 0;
    for (size_t at = format.find(L'%'); at != format.npos; at = format.find(L'%', at + 1)) {
        const size_t size = format.find_first_not_of(L"-+ #.0123456789", at + 1);
        at = format.find_first_not_of(L"hlI64", size);
        if (at == format.npos)
            return false;
        if (format[at] == L'%')
            continue;
        const FormatKind kind = KindOfSpecifier(format.substr(size, at - size), format[at]);
        if (kind == FormatKind::None || used == Count || kind != arguments[used++])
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

// For the interfaces whose signatures take an argument list. The result is as long as it needs to be.
std::wstring FormatV(const wchar_t* format, va_list arguments);

// Formats into `buffer` and cuts the text where the buffer leaves room for nothing but its NUL. It allocates nothing,
// so that a logger may take a statement of any length, or one made while memory runs out. The text is the one that
// FormatV gives, cut; it stays NUL-terminated in the buffer, which must not be empty.
std::wstring_view FormatIntoV(std::span<wchar_t> buffer, const wchar_t* format, va_list arguments) noexcept;

} // namespace Faltrix
