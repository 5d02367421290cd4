#include "foundation/logging/ProcessLogger.h"

#include "foundation/logging/DefaultLogBuilder.h"
#include "foundation/logging/FaltrixLogHandler.h"
#include "foundation/logging/Log.h"
#include "foundation/logging/Logger.h"
#include "foundation/text/ArgumentList.h"
#include "foundation/text/Format.h"
#include "foundation/win/LastError.h"
#include "foundation/win/Locks.h"
#include "foundation/win/ScopeExit.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

namespace ETWLogging {
namespace {

using namespace Faltrix;

// A plain logger gets a text of up to this length whole, and only the start of a longer one.
constexpr size_t kMaxWholeTextLength = 4160;
constexpr size_t kCutTextLength = 2080;
// Room for one character past a whole text, which tells a longer one, and the NUL.
constexpr size_t kPlainTextBufferLength = kMaxWholeTextLength + 2;

// A copy of a text that may be null.
class NullableText {
public:
    explicit NullableText(const wchar_t* text)
    {
        if (text)
            text_ = text;
    }

    const wchar_t* get() const noexcept { return text_ ? text_->c_str() : nullptr; }

private:
    std::optional<std::wstring> text_;
};

struct Identity {
    NullableText appName{nullptr};
    NullableText group{L"_no_group"};
    HMODULE moduleInstance = nullptr;
    NullableText host{L"_no_host"};
    int mechanism = 0;
};

// Static constructors and destructors log too, in an order that nobody controls. So none of these has a constructor or
// a destructor to run, and the two pointers own what they point to.
constinit SlimLock identityLock;
constinit const Identity* storedIdentity = nullptr; // null stands for the defaults
constinit SlimLock creationLock;
constinit std::atomic<bool> creationIsOver = false;
constinit std::atomic<ProcessLogger*> currentLogger = nullptr;

const ScopeExit destroyAtUnload(DestroyProcessLogger);

void StoreIdentity(std::unique_ptr<const Identity> identity) noexcept
{
    const std::scoped_lock lock(identityLock);
    identity.reset(std::exchange(storedIdentity, identity.release()));
}

Identity CopyOfIdentity()
{
    const std::scoped_lock lock(identityLock);
    return storedIdentity ? *storedIdentity : Identity();
}

std::unique_ptr<ProcessLogger> CreateProcessLogger(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                                   const wchar_t* host, int mechanism)
{
    std::unique_ptr<ProcessLogger> created(new (std::nothrow) ProcessLogger);
    if (!created)
        return nullptr;

    CDefaultLogBuilder& builder = CDefaultLogBuilder::Instance();
    CLoggingIf* logger = nullptr;
    if (!builder.BuildEx(appName, group, moduleInstance, host, mechanism, &logger, nullptr) &&
        !builder.Build(group, moduleInstance, host, mechanism, &logger, nullptr))
        return created;

    created->logger.reset(logger);
    if (CLogger::RegisterHandler(&CFaltrixLogHandler::Instance()) == ERROR_SUCCESS)
        created->handler = &CFaltrixLogHandler::Instance();
    return created;
}

// Kept out of line, so that testing a level needs no stack frame.
[[gnu::noinline]] ProcessLogger* CreateWithStoredIdentity()
{
    if (creationIsOver)
        return currentLogger;

    const LastErrorKeeper keepLastError;
    const Identity identity = CopyOfIdentity();
    return GetOrCreateProcessLogger(identity.appName.get(), identity.group.get(), identity.moduleInstance,
                                    identity.host.get(), identity.mechanism);
}

// The text is formatted on the stack, so that a long statement costs no memory and one made while memory runs out
// is still written; only a statement whose text holds a control character takes memory, for the escapes of its
// arguments. Kept out of line, so that the event-trace road does not carry the buffer.
[[gnu::noinline]] DWORD WritePlainEntry(CLoggingIf& logger, LogLevel level, const wchar_t* file,
                                        const wchar_t* function, int line, const wchar_t* format, va_list arguments)
{
    ArgumentList unused;
    va_copy(unused.list, arguments);
    std::array<wchar_t, kPlainTextBufferLength> text;
    std::wstring_view formatted = FormatIntoV(text, format, arguments);
    if (formatted.size() > kMaxWholeTextLength) {
        text[kCutTextLength] = L'\0';
        formatted = formatted.substr(0, kCutTextLength);
    }
    return WriteStatement(logger, level, file, function, line, formatted, format, unused.list);
}

DWORD WriteLogEntryV(ProcessLogger& processLogger, LogLevel level, const wchar_t* file, const wchar_t* function,
                     int line, const wchar_t* format, va_list arguments)
{
    CLoggingIf* logger = processLogger.logger.get();
    if (!logger)
        return ERROR_FUNCTION_FAILED;
    if (const DWORD error = logger->EnsureStarted())
        return error;

    if (auto* extended = dynamic_cast<CLoggingIf_ex*>(logger)) {
        // Starting may have brought in a session with another threshold.
        if (extended->IsLevelEnabled(level, file, function))
            extended->WriteV(level, file, function, line, format, arguments);
        return ERROR_SUCCESS;
    }

    return WritePlainEntry(*logger, level, file, function, line, format, arguments);
}

} // namespace

void SetLoggingIdentity(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                        int mechanism)
{
    if (creationIsOver)
        return;
    StoreIdentity(std::make_unique<const Identity>(
        Identity{NullableText(appName), NullableText(group), moduleInstance, NullableText(host), mechanism}));
}

ProcessLogger* FindProcessLogger() noexcept
{
    return currentLogger.load(std::memory_order_acquire);
}

ProcessLogger* GetProcessLogger()
{
    ProcessLogger* existing = FindProcessLogger();
    return existing ? existing : CreateWithStoredIdentity();
}

ProcessLogger* GetOrCreateProcessLogger(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                        const wchar_t* host, int mechanism)
{
    const std::scoped_lock lock(creationLock);
    if (!creationIsOver) {
        currentLogger = CreateProcessLogger(appName, group, moduleInstance, host, mechanism).release();
        creationIsOver = true;
        StoreIdentity(nullptr);
    }
    return currentLogger;
}

void DestroyProcessLogger() noexcept
{
    // No lock is taken: when the process exits, a thread that held one is gone without having released it.
    creationIsOver = true;
    const std::unique_ptr<const Identity> identity(std::exchange(storedIdentity, nullptr));
    const std::unique_ptr<ProcessLogger> processLogger(currentLogger.exchange(nullptr));
    if (processLogger && processLogger->handler)
        CLogger::UnregisterHandler(processLogger->handler);
}

bool IsLogLevelEnabled(LogLevel level)
{
    const ProcessLogger* processLogger = GetProcessLogger();
    return processLogger && processLogger->logger && processLogger->logger->IsLevelEnabled(level, nullptr, nullptr);
}

DWORD WriteLogEntry(ProcessLogger& processLogger, LogLevel level, const wchar_t* file, const wchar_t* function,
                    int line, const wchar_t* format, ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return WriteLogEntryV(processLogger, level, file, function, line, format, arguments.list);
}

DWORD internal::LogMessageUnchecked(LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                                    const wchar_t* format, ...)
{
    ProcessLogger* processLogger = GetProcessLogger();
    if (!processLogger)
        return ERROR_SUCCESS;

    ArgumentList arguments;
    va_start(arguments.list, format);
    return WriteLogEntryV(*processLogger, level, file, function, line, format, arguments.list);
}

} // namespace ETWLogging
