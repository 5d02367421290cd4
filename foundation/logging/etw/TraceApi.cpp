#include "foundation/logging/etw/TraceApi.h"

namespace ETWLogging {
namespace {

class WindowsTraceApi final : public TraceApi {
public:
    ULONG Register(WMIDPREQUEST callback, void* context, const GUID& controlGuid, const GUID& eventClass,
                   TRACEHANDLE& registration) override
    {
        TRACE_GUID_REGISTRATION events{&eventClass, nullptr};
        return RegisterTraceGuidsW(callback, context, &controlGuid, 1, &events, nullptr, nullptr, &registration);
    }

    ULONG Unregister(TRACEHANDLE registration) override { return UnregisterTraceGuids(registration); }
    TRACEHANDLE SessionOf(void* controlBuffer) override { return GetTraceLoggerHandle(controlBuffer); }
    UCHAR EnableLevelOf(TRACEHANDLE session) override { return GetTraceEnableLevel(session); }
    ULONG EnableFlagsOf(TRACEHANDLE session) override { return GetTraceEnableFlags(session); }
    ULONG Send(TRACEHANDLE session, EVENT_TRACE_HEADER& event) override { return TraceEvent(session, &event); }
};

} // namespace

TraceApi& SystemTraceApi() noexcept
{
    static constinit WindowsTraceApi instance;
    return instance;
}

} // namespace ETWLogging
