/*
 * Turns printf-style statements into text for a logger's Write. The five level methods differ only
 * in the level they pass to FormatAndWrite, which formats on the stack and calls WriteStatement.
 * That function writes the text as it is or formats it a second time with escapes. Since a va_list
 * can be read only once, the second pass needs its own copy, made before the first.
 */
#include "foundation/logging/LoggingIf.h"

#include "foundation/text/ArgumentList.h"
#include "foundation/text/Format.h"
#include "foundation/win/OutOfMemory.h"

#include <array>

namespace ETWLogging {

using Faltrix::ArgumentList;

namespace {

// Room for 4,159 characters and the NUL. The text is formatted into it, so that a long statement costs no memory.
constexpr size_t kTextBufferLength = 4160;

} // namespace

DWORD CLoggingIf::LogNormal(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    // A variadic call cannot pass its `...` on to another function, so the arguments travel as a
    // va_list from here.
    return FormatAndWrite(LOG_NORMAL, file, function, line, format, arguments.list);
}

DWORD CLoggingIf::LogError(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatAndWrite(LOG_ERROR, file, function, line, format, arguments.list);
}

DWORD CLoggingIf::LogWarning(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatAndWrite(LOG_WARNING, file, function, line, format, arguments.list);
}

DWORD CLoggingIf::LogCritical(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatAndWrite(LOG_CRITICAL, file, function, line, format, arguments.list);
}

DWORD CLoggingIf::LogInformation(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return FormatAndWrite(LOG_INFORMATION, file, function, line, format, arguments.list);
}

DWORD CLoggingIf::FormatAndWrite(LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                                 const wchar_t* format, va_list arguments)
{
    ArgumentList unused;
    // Must come before FormatIntoV, which uses up `arguments`.
    va_copy(unused.list, arguments);
    // Takes 8,320 bytes of the calling thread's stack, and is not cleared first.
    std::array<wchar_t, kTextBufferLength> text;
    const std::wstring_view formatted = Faltrix::FormatIntoV(text, format, arguments);
    return WriteStatement(*this, level, file, function, line, formatted, format, unused.list);
}

DWORD WriteStatement(CLoggingIf& logger, LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                     std::wstring_view text, const wchar_t* format, va_list arguments)
{
    // The whole text is tested, so a control character in the format itself also leads to the
    // second formatting. Passing data() alone relies on the NUL that the caller guarantees at the
    // end of `text`.
    if (!Faltrix::HoldsEscapedCharacter(text))
        return logger.Write(file, function, line, level, text.data());
    return Faltrix::OrOutOfMemory([&] {
        // The size passed is that of the kept text. When ProcessLogger.cpp cuts a 5,000-character
        // text to 2,080, this gets 2,080, so the part cut off does not come back.
        const std::wstring escaped = Faltrix::FormatEscapedV(format, arguments, text.size());
        return logger.Write(file, function, line, level, escaped.c_str());
    });
}

} // namespace ETWLogging
