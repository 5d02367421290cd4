// Plays the event-tracing system and its controllers for one provider, and keeps the events that the provider sends.
#pragma once

#include "foundation/logging/etw/TraceApi.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace Testing {

struct SentEvent {
    TRACEHANDLE session;
    std::string header; // 64 bytes
    std::string payload;

    int level() const { return header.at(5); }
    // The text field with this identifier.
    std::wstring text(uint32_t identifier) const;
    std::wstring message() const { return text(12); }
};

class TraceController final : public ETWLogging::TraceApi {
public:
    static constexpr TRACEHANDLE kRegistration = 0x5151;

    ULONG enable(TRACEHANDLE session, UCHAR level, ULONG flags = 0);
    ULONG disable(TRACEHANDLE session);
    ULONG request(WMIDPREQUESTCODE code, TRACEHANDLE session);
    std::vector<std::wstring> messages() const;

    // When set, a session is running already and enables the provider from within its registration.
    UCHAR levelAtRegistration = 0;
    ULONG registerResult = ERROR_SUCCESS;
    ULONG unregisterResult = ERROR_SUCCESS;
    DWORD enableLevelError = ERROR_SUCCESS;
    // Called as an event is sent, before the controller keeps it.
    std::function<void()> duringSend;

    WMIDPREQUEST callback = nullptr;
    std::wstring controlGuid;
    std::wstring eventClassGuid;
    int registrations = 0;
    std::vector<TRACEHANDLE> unregistered;
    std::vector<SentEvent> events;

private:
    ULONG Register(WMIDPREQUEST providerCallback, void* context, const GUID& control, const GUID& eventClass,
                   TRACEHANDLE& registration) override;
    ULONG Unregister(TRACEHANDLE registration) override;
    TRACEHANDLE SessionOf(void* controlBuffer) override;
    UCHAR EnableLevelOf(TRACEHANDLE) override;
    ULONG EnableFlagsOf(TRACEHANDLE) override { return flags_; }
    ULONG Send(TRACEHANDLE session, EVENT_TRACE_HEADER& event) override;

    std::mutex mutex_;
    void* context_ = nullptr;
    UCHAR level_ = 0;
    ULONG flags_ = 0;
};

std::wstring GuidText(const GUID& guid);

} // namespace Testing
