#include "foundation/etwlogging/LoggingIf.h"

#include "foundation/text/ArgumentList.h"
#include "foundation/text/Format.h"

namespace ETWLogging {

using Faltrix::ArgumentList;

DWORD CLoggingIf::LogNormal(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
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
    constexpr size_t kMaxTextLength = 4159;
    std::wstring text = Faltrix::FormatV(format, arguments);
    if (text.size() > kMaxTextLength)
        text.resize(kMaxTextLength);
    return Write(file, function, line, level, text.c_str());
}

} // namespace ETWLogging
