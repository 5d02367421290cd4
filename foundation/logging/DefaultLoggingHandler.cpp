/*
 * Drops Detail lines and sends the others to OutputDebugStringW, each marked with its level.
 */
#include "foundation/logging/DefaultLoggingHandler.h"

#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {
namespace {

using LineFormat = FormatFor<const wchar_t*, int, const wchar_t*, const wchar_t*>;

LineFormat LineFormatOf(BaseLogLevel level)
{
    // Detail never reaches this switch, since Log returns first. A value without a name, such as
    // 3, is still written, as UNKNOWN.
    switch (level) {
    case BaseLogLevel::Information:
        return L"%s(%d): [INFO]: [%s]: %s\n";
    case BaseLogLevel::Error:
        return L"%s(%d): [ERROR]: [%s]: %s\n";
    default:
        return L"%s(%d): [UNKNOWN]: [%s]: %s\n";
    }
}

} // namespace

CDefaultLoggingHandler& CDefaultLoggingHandler::Instance() noexcept
{
    // Initialised at compile time, so a static constructor may log through it however early it
    // runs.
    static constinit CDefaultLoggingHandler instance;
    return instance;
}

DWORD CDefaultLoggingHandler::Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
                                  const wchar_t* text) noexcept
{
    if (level == BaseLogLevel::Detail)
        return ERROR_SUCCESS;

    // Building the string can throw, and an exception that left this noexcept function would end
    // the process.
    return OrOutOfMemory([&] {
        const std::wstring output = Format(LineFormatOf(level), OrEmpty(file), line, OrEmpty(function), OrEmpty(text));
        OutputDebugStringW(output.c_str());
        return ERROR_SUCCESS;
    });
}

} // namespace Faltrix
