#include "foundation/text/Format.h"

#include "foundation/win/ScopeExit.h"

#include <cstdio>

namespace Faltrix {

std::wstring FormatV(const wchar_t* format, va_list arguments)
{
    // Only the underscore family reads %s as wide text with this toolchain.
    va_list measured;
    va_copy(measured, arguments);
    const int length = format ? _vscwprintf(format, measured) : 0;
    va_end(measured);
    if (length <= 0)
        return {};

    std::wstring text(length, L'\0');
    _vsnwprintf(text.data(), text.size(), format, arguments);
    return text;
}

std::wstring internal::FormatUnchecked(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const ScopeExit end([&] { va_end(arguments); });
    return FormatV(format, arguments);
}

} // namespace Faltrix
