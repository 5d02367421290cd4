#include "foundation/text/Format.h"

#include "foundation/text/ArgumentList.h"

#include <algorithm>
#include <cstdio>

namespace Faltrix {
namespace {

// Only the underscore family reads %s as wide text with this toolchain. A format that fails counts as an empty text.
size_t FormattedLength(const wchar_t* format, va_list arguments) noexcept
{
    ArgumentList measured;
    va_copy(measured.list, arguments);
    const int length = format ? _vscwprintf(format, measured.list) : 0;
    return length > 0 ? static_cast<size_t>(length) : 0;
}

void AppendFormatV(std::wstring& text, const wchar_t* format, va_list arguments)
{
    const size_t length = FormattedLength(format, arguments);
    if (length == 0)
        return;

    const size_t end = text.size();
    text.resize(end + length);
    _vsnwprintf(text.data() + end, length, format, arguments);
}

// At most the first `room` characters of the text; what lies beyond them is not formatted.
std::wstring FormatPrefixV(const wchar_t* format, va_list arguments, size_t room)
{
    std::wstring text(std::min(FormattedLength(format, arguments), room), L'\0');
    if (!text.empty())
        _vsnwprintf(text.data(), text.size(), format, arguments);
    return text;
}

std::wstring FormatPrefix(size_t room, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatPrefixV(format, arguments.list, room);
}

bool IsEscaped(wchar_t unit) noexcept
{
    return (unit < L' ' && unit != L'\t') || (unit >= 0x7F && unit <= 0x9F);
}

// Appends at most `room` characters of `piece`, those that need it as escapes, and lowers `room` by the characters
// taken.
void AppendEscaped(std::wstring& text, std::wstring_view piece, size_t& room)
{
    piece = piece.substr(0, room);
    room -= piece.size();
    for (const wchar_t unit : piece) {
        if (!IsEscaped(unit))
            text += unit;
        else if (unit == L'\r')
            text += L"\\r";
        else if (unit == L'\n')
            text += L"\\n";
        else
            internal::AppendFormatUnchecked(text, L"\\x%02X", static_cast<unsigned>(unit));
    }
}

// At most `room` characters of one conversion, which takes the next argument of `arguments` as an `Argument`.
template <typename Argument>
std::wstring FormatNext(const std::wstring& conversion, va_list& arguments, size_t room)
{
    return FormatPrefix(room, conversion.c_str(), va_arg(arguments, Argument));
}

// At most `room` characters of one conversion, which takes the next argument of `arguments`.
std::wstring FormatConversion(const std::wstring& conversion, internal::FormatKind kind, va_list& arguments,
                              size_t room)
{
    using internal::FormatKind;

    switch (kind) {
    case FormatKind::Number32:
        return FormatNext<int>(conversion, arguments, room);
    case FormatKind::Number64:
        return FormatNext<long long>(conversion, arguments, room);
    case FormatKind::Floating:
        return FormatNext<double>(conversion, arguments, room);
    case FormatKind::WideText:
        return FormatNext<const wchar_t*>(conversion, arguments, room);
    case FormatKind::NarrowText:
        return FormatNext<const char*>(conversion, arguments, room);
    case FormatKind::None:
        break;
    }
    return {};
}

} // namespace

std::wstring FormatEscapedV(const wchar_t* format, va_list arguments, size_t plainLength)
{
    std::wstring text;
    if (!format)
        return text;

    ArgumentList remaining;
    va_copy(remaining.list, arguments);
    const std::wstring_view view(format);
    size_t room = plainLength;
    for (size_t at = 0; at < view.size() && room > 0;) {
        const size_t percent = view.find(L'%', at);
        const std::wstring_view literal = view.substr(at, percent - at);
        const size_t kept = std::min(literal.size(), room);
        text += literal.substr(0, kept);
        room -= kept;
        if (percent == view.npos)
            break;

        const internal::Conversion conversion = internal::ConversionAt(view, percent);
        if (conversion.end == view.npos ||
            (!conversion.isPercentSign && conversion.kind == internal::FormatKind::None)) {
            // A format that was not checked: what is left is formatted whole, and all of it is taken as an argument.
            AppendEscaped(text, FormatPrefixV(format + percent, remaining.list, room), room);
            break;
        }
        const std::wstring directive(view.substr(percent, conversion.end - percent));
        if (conversion.isPercentSign)
            AppendEscaped(text, FormatPrefix(room, directive.c_str()), room);
        else
            AppendEscaped(text, FormatConversion(directive, conversion.kind, remaining.list, room), room);
        at = conversion.end;
    }
    return text;
}

bool HoldsEscapedCharacter(std::wstring_view text) noexcept
{
    return std::ranges::any_of(text, IsEscaped);
}

std::wstring FormatV(const wchar_t* format, va_list arguments)
{
    std::wstring text;
    AppendFormatV(text, format, arguments);
    return text;
}

std::wstring_view FormatIntoV(std::span<wchar_t> buffer, const wchar_t* format, va_list arguments) noexcept
{
    // The count stops the output at the cut, and the terminator goes in by hand: the underscore family writes none
    // when the text fills the count.
    const size_t length = std::min(FormattedLength(format, arguments), buffer.size() - 1);
    if (length > 0)
        _vsnwprintf(buffer.data(), length, format, arguments);
    buffer[length] = L'\0';
    return {buffer.data(), length};
}

std::wstring internal::FormatUnchecked(const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatV(format, arguments.list);
}

void internal::AppendFormatUnchecked(std::wstring& text, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    AppendFormatV(text, format, arguments.list);
}

std::wstring internal::FormatEscapedUnchecked(const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatEscapedV(format, arguments.list);
}

} // namespace Faltrix
