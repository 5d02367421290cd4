#include "foundation/Logging/DefaultLoggingHandler.h"

#include "foundation/text/Format.h"
#include "foundation/text/Text.h"
#include "foundation/win/OutOfMemory.h"

namespace Faltrix {
namespace {

const wchar_t* LevelTag(BaseLogLevel level)
{
    switch (level) {
    case BaseLogLevel::Information:
        return L"INFO";
    case BaseLogLevel::Error:
        return L"ERROR";
    default:
        return L"UNKNOWN";
    }
}

} // namespace

CDefaultLoggingHandler& CDefaultLoggingHandler::Instance() noexcept
{
    static constinit CDefaultLoggingHandler instance;
    return instance;
}

DWORD CDefaultLoggingHandler::Log(BaseLogLevel level, const wchar_t* file, const wchar_t* function, int line,
                                  const wchar_t* text) noexcept
{
    if (level == BaseLogLevel::Detail)
        return ERROR_SUCCESS;

    return OrOutOfMemory([&] {
        const std::wstring output =
            Format(L"%s(%d): [%s]: [%s]: %s\n", OrEmpty(file), line, LevelTag(level), OrEmpty(function), OrEmpty(text));
        OutputDebugStringW(output.c_str());
        return ERROR_SUCCESS;
    });
}

} // namespace Faltrix
