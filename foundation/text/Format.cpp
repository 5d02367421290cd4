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

} // namespace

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

} // namespace Faltrix
