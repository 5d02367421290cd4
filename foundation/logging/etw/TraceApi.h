// The provider side of classic Event Tracing for Windows. The ETW logger calls it through this interface, so that a
// test can play the controller. Any thread may call it.
#pragma once

#include <windows.h>

#include <wmistr.h>

#include <evntrace.h>

namespace ETWLogging {

class TraceApi {
public:
    // A provider with one event class and no MOF resource.
    virtual ULONG Register(WMIDPREQUEST callback, void* context, const GUID& controlGuid, const GUID& eventClass,
                           TRACEHANDLE& registration) = 0;
    virtual ULONG Unregister(TRACEHANDLE registration) = 0;
    virtual TRACEHANDLE SessionOf(void* controlBuffer) = 0;
    virtual UCHAR EnableLevelOf(TRACEHANDLE session) = 0;
    virtual ULONG EnableFlagsOf(TRACEHANDLE session) = 0;
    virtual ULONG Send(TRACEHANDLE session, EVENT_TRACE_HEADER& event) = 0;

protected:
    ~TraceApi() = default;
};

// What SessionOf gives for a buffer that names no session.
inline constexpr TRACEHANDLE kInvalidTraceSession = ~TRACEHANDLE{0};

// The real one, usable from load to unload.
TraceApi& SystemTraceApi() noexcept;

} // namespace ETWLogging
