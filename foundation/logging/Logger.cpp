/*
 * Keeps the one registered handler in an atomic pointer and sends formatted lines to it.
 * Registering, unregistering and looking up each work by compare-and-exchange, so they need no
 * lock, and a call that fails to swap learns which handler is in place. Refused requests go
 * through Refuse, which reports to a handler that its caller picks. Every line is formatted in
 * LogTo.
 */
#include "foundation/logging/Logger.h"

#include "foundation/logging/DefaultLoggingHandler.h"
#include "foundation/text/ArgumentList.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <new>

namespace Faltrix {
namespace {

constexpr wchar_t kLogSource[] = L"internal_logging";
constexpr DWORD kMaxSystemMessageLength = 1024;

// Null before the first use and again after a successful UnregisterHandler. The next logged line
// then puts the default handler here.
constinit std::atomic<ILoggingHandler*> registeredHandler = nullptr;

// The messages print handlers with %08X, which takes 32 bits. In a 64-bit process
// 0x00007FF612345678 appears as 0x12345678.
uint32_t LowAddress(const ILoggingHandler* handler)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler));
}

} // namespace

template <typename... Args>
DWORD CLogger::Refuse(ILoggingHandler& handler, DWORD error, const wchar_t* function, int line,
                      FormatFor<const wchar_t*, Args...> format, const Args&... arguments) noexcept
{
    // Zero-filled, so the text is an empty string if FormatMessageW finds none for the error.
    std::array<wchar_t, kMaxSystemMessageLength + 1> message{};
    // System messages may contain inserts such as %1. No arguments are passed for them, so they
    // must be left as they are.
    FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, message.data(),
                   kMaxSystemMessageLength, nullptr);
    LogTo(handler, BaseLogLevel::Error, kLogSource, function, line, format.text, message.data(), arguments...);
    return error;
}

DWORD CLogger::RegisterHandler(ILoggingHandler* handler) noexcept
{
    constexpr const wchar_t* kFunction = L"Faltrix::CLogger::RegisterHandler";
    if (!handler) {
        return Refuse(RegisteredOrDefaultHandler(), ERROR_INVALID_PARAMETER, kFunction, __LINE__,
                      L"%s: Cannot Register (NULL) handler");
    }

    ILoggingHandler* registered = nullptr;
    // A failed exchange stores the current handler in `registered`, and the next round expects
    // that one. With the default in place, round one fails against null and round two replaces the
    // default. Registering the same handler twice swaps it for itself and succeeds.
    while (!registeredHandler.compare_exchange_strong(registered, handler)) {
        if (registered && registered != handler && registered != &CDefaultLoggingHandler::Instance()) {
            return Refuse(*registered, ERROR_INVALID_STATE, kFunction, __LINE__,
                          L"%s: Registered Logging Handler 0x%08X cannot be replaced with 0x%08X",
                          LowAddress(registered), LowAddress(handler));
        }
    }
    return ERROR_SUCCESS;
}

DWORD CLogger::UnregisterHandler(ILoggingHandler* handler) noexcept
{
    constexpr const wchar_t* kFunction = L"Faltrix::CLogger::UnregisterHandler";
    if (!handler) {
        return Refuse(RegisteredOrDefaultHandler(), ERROR_INVALID_PARAMETER, kFunction, __LINE__,
                      L"%s: Cannot Unregister (NULL) handler");
    }

    ILoggingHandler* registered = handler;
    if (registeredHandler.compare_exchange_strong(registered, nullptr))
        return ERROR_SUCCESS;

    // The failed exchange left null here, so nothing is registered. The line goes to the caller's
    // own handler, because RegisteredOrDefaultHandler would register the default as a side effect.
    if (!registered) {
        return Refuse(*handler, ERROR_INVALID_STATE, kFunction, __LINE__,
                      L"%s: Request to Unregister Logging handler 0x%08X, but none are registered",
                      LowAddress(handler));
    }
    // Both handlers hear of the mismatch: the one that stays and the one that was to go.
    for (ILoggingHandler* told : {registered, handler}) {
        Refuse(*told, ERROR_INVALID_STATE, kFunction, __LINE__,
               L"%s: Failed to Unregister Logging handler (requested handler 0x%08X != registered handler 0x%08X)",
               LowAddress(handler), LowAddress(registered));
    }
    return ERROR_INVALID_STATE;
}

ILoggingHandler& CLogger::RegisteredOrDefaultHandler() noexcept
{
    ILoggingHandler& fallback = CDefaultLoggingHandler::Instance();
    ILoggingHandler* registered = nullptr;
    // Storing the default only over null, in one atomic step, keeps it from displacing a handler
    // that another thread has just registered. On failure `registered` holds that handler and is
    // not null.
    return registeredHandler.compare_exchange_strong(registered, &fallback) ? fallback : *registered;
}

void CLogger::LogTo(ILoggingHandler& handler, BaseLogLevel level, const wchar_t* file, const wchar_t* function,
                    int line, const wchar_t* format, ...) noexcept
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    try {
        handler.Log(level, file, function, line, FormatV(format, arguments.list).c_str());
    } catch (const std::bad_alloc&) {
        // The replacement text is a literal and needs no formatting. The line keeps its place in
        // the source but becomes an Error, whatever its level was.
        handler.Log(BaseLogLevel::Error, file, function, line, L"General memory-allocation failure in Faltrix logger.");
    }
}

} // namespace Faltrix
