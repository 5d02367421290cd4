// PROVISIONAL: just enough for the other components to link and capture their lines. To be replaced whole.
#include "foundation/etwlogging/ProcessLogger.h"

#include "foundation/etwlogging/Log.h"

namespace ETWLogging {

ProcessLogger* GetProcessLogger()
{
    static ProcessLogger instance;
    return &instance;
}

ProcessLogger* GetOrCreateProcessLogger(const wchar_t*, const wchar_t*, HMODULE, const wchar_t*, int)
{
    return GetProcessLogger();
}

void SetLoggingIdentity(const wchar_t*, const wchar_t*, HMODULE, const wchar_t*, int) {}

bool IsLogLevelEnabled(LogLevel level)
{
    const auto& logger = GetProcessLogger()->logger;
    return logger && logger->IsLevelEnabled(level, nullptr, nullptr);
}

DWORD internal::LogMessageUnchecked(LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                                    const wchar_t* format, ...)
{
    const DWORD lastError = GetLastError();
    va_list arguments;
    va_start(arguments, format);
    const std::wstring text = Faltrix::FormatV(format, arguments);
    va_end(arguments);
    const DWORD result = GetProcessLogger()->logger->Write(file, function, line, level, text.c_str());
    SetLastError(lastError);
    return result;
}

} // namespace ETWLogging
