/*
 * Stands in for the tracing system. `Register` keeps the logger's callback, `enable` and `disable`
 * call it as a session would, and `Send` copies each event into `events`, from which the text
 * fields are read back. Results and errors set by a test are handed to the logger unchanged.
 */
#include "tests/foundation/logging/etw/TraceController.h"

#include "standins/common/Faults.h"

#include <objbase.h>

#include <array>

namespace Testing {
namespace {

// Copies the bytes, so the offset need not be aligned. An offset beyond the end throws
// `std::out_of_range`.
template <typename T>
T NumberAt(const std::string& bytes, size_t offset)
{
    T number{};
    bytes.copy(reinterpret_cast<char*>(&number), sizeof(number), offset);
    return number;
}

} // namespace

std::wstring GuidText(const GUID& guid)
{
    std::array<wchar_t, 40> text{};
    StringFromGUID2(guid, text.data(), static_cast<int>(text.size()));
    return text.data();
}

std::wstring SentEvent::text(uint32_t identifier) const
{
    size_t field = 0;
    // Steps over 10 bytes of field head plus the data, so a 4-byte number at 0 puts the next field
    // at 14. An identifier that is not there ends in `std::out_of_range`.
    while (NumberAt<uint32_t>(payload, field) != identifier)
        field += 10 + NumberAt<uint16_t>(payload, field + 8);

    std::wstring result(NumberAt<uint16_t>(payload, field + 8) / 2, L'\0');
    payload.copy(reinterpret_cast<char*>(result.data()), result.size() * 2, field + 10);
    return result;
}

ULONG TraceController::enable(TRACEHANDLE session, UCHAR level, ULONG flags)
{
    // Stored before the request, because the callback asks for them while it runs.
    level_ = level;
    flags_ = flags;
    return request(WMI_ENABLE_EVENTS, session);
}

ULONG TraceController::disable(TRACEHANDLE session)
{
    return request(WMI_DISABLE_EVENTS, session);
}

ULONG TraceController::request(WMIDPREQUESTCODE code, TRACEHANDLE session)
{
    ULONG size = sizeof(session);
    // A provider must have registered first, or `callback` is null.
    return callback(code, context_, &size, &session);
}

std::vector<std::wstring> TraceController::messages() const
{
    std::vector<std::wstring> result;
    for (const SentEvent& event : events)
        result.push_back(event.message());
    return result;
}

ULONG TraceController::Register(WMIDPREQUEST providerCallback, void* context, const GUID& control,
                                const GUID& eventClass, TRACEHANDLE& registration)
{
    const std::scoped_lock lock(mutex_);
    ++registrations;
    callback = providerCallback;
    context_ = context;
    controlGuid = GuidText(control);
    eventClassGuid = GuidText(eventClass);
    if (registerResult == ERROR_SUCCESS)
        registration = kRegistration;
    // Runs the callback with the mutex held, so it must not send an event, which would lock it
    // again.
    if (levelAtRegistration)
        enable(1, levelAtRegistration);
    return registerResult;
}

ULONG TraceController::Unregister(TRACEHANDLE registration)
{
    unregistered.push_back(registration);
    return unregisterResult;
}

TRACEHANDLE TraceController::SessionOf(void* controlBuffer)
{
    const TRACEHANDLE session = *static_cast<TRACEHANDLE*>(controlBuffer);
    if (session == reinterpret_cast<TRACEHANDLE>(INVALID_HANDLE_VALUE))
        SetLastError(ERROR_INVALID_HANDLE);
    return session;
}

UCHAR TraceController::EnableLevelOf(TRACEHANDLE)
{
    if (enableLevelError)
        SetLastError(enableLevelError);
    return level_;
}

ULONG TraceController::Send(TRACEHANDLE session, EVENT_TRACE_HEADER& event)
{
    if (duringSend)
        duringSend();
    // What the tracing system keeps of an event is no allocation of the logger's.
    const Standin::OwnWork ownWork;
    const std::string header(reinterpret_cast<const char*>(&event), 64);
    const std::scoped_lock lock(mutex_);
    // The header holds the payload's address at 48 and its length at 56. The bytes are copied now,
    // as the sender may free them after the call.
    events.push_back({session, header, {NumberAt<const char*>(header, 48), NumberAt<uint32_t>(header, 56)}});
    // Set even on success, so just the return value tells the result.
    SetLastError(ERROR_INVALID_HANDLE);
    return session ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace Testing
