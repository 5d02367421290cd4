#include "foundation/text/Format.h"

#include "foundation/text/ArgumentList.h"

#include <cstdio>

namespace Faltrix {
namespace {

void AppendFormatV(std::wstring& text, const wchar_t* format, va_list arguments)
{
    // Only the underscore family reads %s as wide text with this toolchain.
    ArgumentList measured;
    va_copy(measured.list, arguments);
    const int length = format ? _vscwprintf(format, measured.list) : 0;
    if (length <= 0)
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
