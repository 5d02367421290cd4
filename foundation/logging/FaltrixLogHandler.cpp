/*
 * Looks up the process logger without creating it, translates the level and writes through WriteEx
 * where the logger has it, otherwise through Write.
 */
#include "foundation/logging/FaltrixLogHandler.h"

#include "foundation/logging/ProcessLogger.h"
#include "foundation/win/OutOfMemory.h"

namespace ETWLogging {
namespace {

using Faltrix::BaseLogLevel;

LogLevel ToLogLevel(BaseLogLevel level)
{
    // Information becomes LOG_NORMAL (1), not LOG_INFORMATION (3). An unnamed value, such as 3,
    // becomes LOG_WARNING.
    switch (level) {
    case BaseLogLevel::Detail:
    case BaseLogLevel::Information:
        return LOG_NORMAL;
    case BaseLogLevel::Error:
        return LOG_ERROR;
    default:
        return LOG_WARNING;
    }
}

} // namespace

CFaltrixLogHandler& CFaltrixLogHandler::Instance() noexcept
{
    static constinit CFaltrixLogHandler instance;
    return instance;
}

DWORD CFaltrixLogHandler::Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
                              const wchar_t* text) noexcept
{
    // GetProcessLogger could wait for creationLock, which this very thread may hold while it
    // creates the logger. A line that arrives before currentLogger is stored is dropped and counts
    // as success.
    const ProcessLogger* processLogger = FindProcessLogger();
    if (!processLogger)
        return ERROR_SUCCESS;
    CLoggingIf* logger = processLogger->logger.get();
    if (!logger)
        return ERROR_FUNCTION_FAILED;

    return Faltrix::OrOutOfMemory([&] {
        if (const DWORD error = logger->EnsureStarted())
            return error;
        if (auto* extended = dynamic_cast<CLoggingIf_ex*>(logger))
            return extended->WriteEx(ToLogLevel(level), file, function, line, text);
        // Level and line stand in another order than in WriteEx. Both are integers, so a swap
        // would compile.
        return logger->Write(file, function, line, ToLogLevel(level), text);
    });
}

} // namespace ETWLogging
