#include "LoggingProbe.h"

#include "foundation/logging/Log.h"
#include "foundation/logging/Logger.h"
#include "foundation/logging/ProcessLogger.h"

#include <cstdlib>
#include <new>

namespace {

using Faltrix::CLogger;

constexpr wchar_t kLogSource[] = L"Probe";

Testing::ProbeState* state = nullptr;

const wchar_t* Evaluated(const wchar_t* text)
{
    ++state->evaluatedArguments;
    SetLastError(ERROR_BAD_ARGUMENTS);
    return text;
}

class Probe final : public Testing::LoggingProbe {
    void SetIdentity(const wchar_t* appName, const wchar_t* group, const wchar_t* host, int mechanism) override
    {
        ETWLogging::SetLoggingIdentity(appName, group, nullptr, host, mechanism);
    }
    void Log(LogLevel level, const wchar_t* text) override { LOG(level, L"Probe::Log", L"%s", Evaluated(text)); }
    DWORD LogMessage(LogLevel level, const wchar_t* text) override
    {
        return ETWLogging::LogMessage(level, kLogSource, L"Probe::LogMessage", __LINE__, L"%s", text);
    }
    bool IsLevelEnabled(LogLevel level) override { return ETWLogging::IsLogLevelEnabled(level); }
    bool HasProcessLogger() override { return ETWLogging::GetProcessLogger() != nullptr; }
    void BaseLog(int level, const wchar_t* text) override
    {
        CLogger::Log(static_cast<Faltrix::BaseLogLevel>(level), L"Base", L"Base::Log", 7, L"%s", text);
    }
    DWORD RegisterHandler(Faltrix::ILoggingHandler* handler) override { return CLogger::RegisterHandler(handler); }
    DWORD UnregisterHandler(Faltrix::ILoggingHandler* handler) override { return CLogger::UnregisterHandler(handler); }
} probe;

struct LastStatic {
    ~LastStatic()
    {
        if (!state || !state->logAtUnload)
            return;
        ETWLogging::SetLoggingIdentity(nullptr, L"A group that comes too late", nullptr, nullptr, 0);
        LOG(LOG_ERROR, L"LastStatic::~LastStatic", L"too late");
        CLogger::Log(Faltrix::BaseLogLevel::Error, L"Base", L"Base::Log", 7, L"too late");
        state->loggerFoundAtUnload = ETWLogging::GetProcessLogger() != nullptr;
    }
};
[[gnu::init_priority(101)]] LastStatic lastStatic;

} // namespace

// The linker takes this in place of the foundation's.
ETWLogging::TraceApi& ETWLogging::SystemTraceApi() noexcept
{
    return *state->trace;
}

void* operator new(size_t size)
{
    void* block = state && ++state->allocations == state->failingAllocation ? nullptr : std::malloc(size);
    if (!block)
        throw std::bad_alloc();
    if (state)
        ++state->liveBlocks;
    return block;
}

void operator delete(void* block) noexcept
{
    if (block && state)
        --state->liveBlocks;
    std::free(block);
}

void operator delete(void* block, size_t) noexcept
{
    operator delete(block);
}

extern "C" __declspec(dllexport) Testing::LoggingProbe* AttachProbe(Testing::ProbeState* testState)
{
    state = testState;
    return &probe;
}
