// The deliverable's one logger, created on first use and destroyed when the DLL unloads. Any thread may ask for it.
#pragma once

#include "foundation/logging/LoggingHandler.h"
#include "foundation/logging/LoggingIf.h"

#include <memory>

namespace ETWLogging {

struct ProcessLogger {
    std::unique_ptr<CLoggingIf> logger;          // null when none could be built
    Faltrix::ILoggingHandler* handler = nullptr; // what it has registered with Faltrix::CLogger
};

// Null when there was no memory for it, and once the DLL is unloading. When the creation throws, the next call
// tries again.
ProcessLogger* GetProcessLogger();

// The same, but a logger that this call creates gets the given identity in place of the stored one.
ProcessLogger* GetOrCreateProcessLogger(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                        const wchar_t* host, int mechanism);

// Never creates it.
ProcessLogger* FindProcessLogger() noexcept;

// ERROR_FUNCTION_FAILED when there is no logger. The caller has tested the level.
DWORD WriteLogEntry(ProcessLogger& processLogger, LogLevel level, const wchar_t* file, const wchar_t* function,
                    int line, const wchar_t* format, ...);

// Runs by itself when the DLL unloads. No other thread may be logging, and no logger is created afterwards.
void DestroyProcessLogger() noexcept;

} // namespace ETWLogging
