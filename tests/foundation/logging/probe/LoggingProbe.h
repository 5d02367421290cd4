// A DLL with a process logger of its own, so that a test can watch one from its creation to the unload.
#pragma once

#include "foundation/logging/LogLevel.h"
#include "foundation/logging/LoggingHandler.h"
#include "foundation/logging/etw/TraceApi.h"

#include <atomic>

namespace Testing {

// Belongs to the test and outlives the DLL.
struct ProbeState {
    ETWLogging::TraceApi* trace = nullptr;
    std::atomic<int> allocations = 0;
    std::atomic<int> liveBlocks = 0;
    int failingAllocation = 0; // the value of `allocations` at which one fails
    std::atomic<int> evaluatedArguments = 0;
    // Makes the last static destructor name the logger and log.
    bool logAtUnload = false;
    bool loggerFoundAtUnload = true;
};

class LoggingProbe {
public:
    virtual void SetIdentity(const wchar_t* appName, const wchar_t* group, const wchar_t* host, int mechanism) = 0;
    // A LOG statement from source "Probe" and function "Probe::Log", whose argument changes the last error.
    virtual void Log(LogLevel level, const wchar_t* text) = 0;
    virtual DWORD LogMessage(LogLevel level, const wchar_t* text) = 0;
    virtual bool IsLevelEnabled(LogLevel level) = 0;
    virtual bool HasProcessLogger() = 0;

    // Faltrix::CLogger. A line comes from source "Base", function "Base::Log" and line 7.
    virtual void BaseLog(int level, const wchar_t* text) = 0;
    virtual DWORD RegisterHandler(Faltrix::ILoggingHandler* handler) = 0;
    virtual DWORD UnregisterHandler(Faltrix::ILoggingHandler* handler) = 0;

protected:
    ~LoggingProbe() = default;
};

// The DLL's one export, "AttachProbe".
using AttachProbeFunction = LoggingProbe* (*)(ProbeState* state);

} // namespace Testing
