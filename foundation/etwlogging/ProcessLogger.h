// The deliverable's one logger, created on first use and destroyed when the DLL unloads. Any thread may ask for it.
#pragma once

#include "foundation/etwlogging/LoggingIf.h"

#include <memory>

namespace ETWLogging {

struct ProcessLogger {
    std::unique_ptr<CLoggingIf> logger; // null when none could be built
};

// Null when there was no memory for it, and once the DLL is unloading.
ProcessLogger* GetProcessLogger();

// The same, but a logger that this call creates gets the given identity in place of the stored one.
ProcessLogger* GetOrCreateProcessLogger(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                        const wchar_t* host, int mechanism);

} // namespace ETWLogging
