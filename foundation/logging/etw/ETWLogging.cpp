#include "foundation/logging/etw/ETWLogging.h"

#include "foundation/logging/etw/DottedVersion.h"
#include "foundation/logging/etw/ETWConfigurationListener.h"
#include "foundation/sysinfo/FileSystem.h"
#include "foundation/sysinfo/FileVersionInfo.h"
#include "foundation/text/ArgumentList.h"
#include "foundation/text/Format.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <utility>

namespace ETWLogging {
namespace {

using namespace Faltrix;

constexpr GUID kEventClassGuid = {0xCD1DAAD0, 0x54CC, 0x11E0, {0xB8, 0xAF, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66}};
constexpr UCHAR kEventType = 1;
constexpr USHORT kEventVersion = 1;
// Room for the 2,079 characters that an event carries of a message, and the NUL. Messages are formatted into it, so
// that a long statement costs no memory.
constexpr size_t kMessageBufferLength = 2080;

struct Event {
    EVENT_TRACE_HEADER header;
    MOF_FIELD payload;
};
static_assert(sizeof(Event) == 64 && offsetof(Event, payload) == 48);

struct DllIdentity {
    std::wstring fileName;
    std::wstring version;
};

DllIdentity ReadDllIdentityOnce()
{
    const std::wstring path = ModulePath(ThisModule());
    DllIdentity identity{std::wstring(FileNameOf(path)), {}};
    FileVersionInfo version;
    if (version.Load(path))
        identity.version = DottedVersion(version.GetStringOfFirstTranslation(VersionString::kFileVersion));
    return identity;
}

// The DLL's own file: read at the first initialisation and kept for the life of the process.
const DllIdentity& TheDllIdentity()
{
    static const DllIdentity identity = ReadDllIdentityOnce();
    return identity;
}

} // namespace

CETWLogging::~CETWLogging()
{
    // Before any member goes, because the control callback uses them for as long as the provider is registered.
    CETWLogging::Uninitialize();
}

DWORD CETWLogging::Initialize(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                              LoggingConfigListenerIf* listener)
{
    return InitializeEx(nullptr, group, moduleInstance, host, listener);
}

DWORD CETWLogging::InitializeEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                                const wchar_t* host, LoggingConfigListenerIf* listener)
{
    if (started_)
        return kErrorAlreadyInitialized;
    if (!AreValidLogNames(group, nullptr))
        return ERROR_INVALID_PARAMETER;
    group_ = OrEmpty(group);
    if (!AreValidLogNames(nullptr, host))
        return ERROR_INVALID_PARAMETER;
    host_ = OrEmpty(host);
    if (!properties_.Initialize(appName))
        return ERROR_INVALID_PARAMETER;

    GetModuleName(processName_, nullptr, false);
    GetModuleName(moduleName_, moduleInstance, true);
    BuildQualifiedName();

    listener_.reset(listener);
    if (!listener_)
        listener_ = std::make_unique<CETWConfigurationListener>(properties_, this);
    listener_->OnConfigurationChanged(true, LOG_INFORMATION, 0);

    processId_ = GetCurrentProcessId();
    ReadDllIdentity();
    SetEventClassGuid();
    return ERROR_SUCCESS;
}

DWORD CETWLogging::EnsureStarted()
{
    if (started_)
        return ERROR_SUCCESS;
    const std::scoped_lock lock(registrationLock_);
    if (started_)
        return ERROR_SUCCESS;

    const DWORD result =
        api_.Register(OnControlRequest, this, properties_.Values().providerGuid, eventClassGuid_, registrationHandle_);
    started_ = true;
    return result;
}

DWORD CETWLogging::Uninitialize()
{
    if (!started_)
        return ERROR_SUCCESS;
    if (const DWORD error = Stop())
        return error;
    started_ = false;
    return ERROR_SUCCESS;
}

void CETWLogging::Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                      ...)
{
    if (!enabled_ || !IsLevelEnabled(level, file, function) || IsNullOrEmpty(format))
        return;
    // Cut here as WriteV would cut it.
    std::array<wchar_t, kMessageBufferLength> text;
    ArgumentList arguments;
    va_start(arguments.list, format);
    WriteEx(level, file, function, line, FormatIntoV(text, format, arguments.list).data());
}

DWORD CETWLogging::Write(const wchar_t* file, const wchar_t* function, int line, LogLevel level, const wchar_t* text)
{
    WriteEx(level, file, function, line, text);
    return ERROR_SUCCESS;
}

bool CETWLogging::IsLevelEnabled(LogLevel level, const wchar_t*, const wchar_t*) const
{
    return level >= threshold_ || level == LOG_INFORMATION;
}

DWORD CETWLogging::WriteEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* text)
{
    return LogEx(level, file, function, line, L"%s", text);
}

DWORD CETWLogging::LogEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                         ...)
{
    ArgumentList arguments;
    va_start(arguments.list, format);
    return WriteV(level, file, function, line, format, arguments.list);
}

DWORD CETWLogging::WriteV(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                          va_list arguments)
{
    if (!format)
        return ERROR_INVALID_PARAMETER;
    if (!enabled_ || !IsLevelEnabled(level, file, function))
        return ERROR_SUCCESS;

    std::array<wchar_t, kMessageBufferLength> text;
    EventRecord record;
    FillEventRecord(file, function, line, record);
    record.message = FormatIntoV(text, format, arguments);

    PayloadBuffer payload;
    if (SerializeEventRecord(record, payload))
        Send(MapLevel(level), payload);
    return ERROR_SUCCESS;
}

ULONG CETWLogging::ControlCallback(WMIDPREQUESTCODE request, void* buffer)
{
    switch (request) {
    case WMI_ENABLE_EVENTS:
        return OnEnable(buffer);
    case WMI_DISABLE_EVENTS:
        OnDisable(buffer);
        return ERROR_SUCCESS;
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

void CETWLogging::SetEventClassGuid()
{
    eventClassGuid_ = kEventClassGuid;
}

std::wstring& CETWLogging::GetModuleName(std::wstring& name, HMODULE module, bool stripExtension) const
{
    std::wstring folder;
    if (!SplitModulePath(module, folder, /*keepSeparator=*/false, name))
        name.clear();
    if (stripExtension)
        name.resize(BaseNameOf(name).size());
    return name;
}

void CETWLogging::BuildQualifiedName()
{
    qualifiedName_ = moduleName_.empty() ? group_ : group_ + L'\\' + moduleName_;
}

DWORD CETWLogging::UnregisterProvider()
{
    const std::scoped_lock lock(registrationLock_);
    if (!registrationHandle_)
        return ERROR_SUCCESS;
    const DWORD result = api_.Unregister(std::exchange(registrationHandle_, 0));
    started_ = false;
    return result;
}

DWORD CETWLogging::Stop()
{
    SetEnabled(false);
    return UnregisterProvider();
}

LogLevel CETWLogging::MapLevel(LogLevel level) const
{
    return level == LOG_INFORMATION_MAX ? LOG_INFORMATION : level;
}

void CETWLogging::FillEventRecord(const wchar_t* file, const wchar_t* function, int line, EventRecord& record) const
{
    record.processId = processId_;
    record.threadId = GetCurrentThreadId();
    record.processName = processName_;
    record.file = OrEmpty(file);
    record.line = line;
    record.function = OrEmpty(function);
    record.dllFileName = dllFileName_;
    record.dllVersion = dllVersion_;
    record.group = group_;
}

ULONG WINAPI CETWLogging::OnControlRequest(WMIDPREQUESTCODE request, void* context, ULONG*, void* buffer) noexcept
{
    if (!context)
        return ERROR_INVALID_PARAMETER;
    try {
        return static_cast<CETWLogging*>(context)->ControlCallback(request, buffer);
    } catch (const std::bad_alloc&) {
        return ERROR_OUTOFMEMORY;
    } catch (...) {
        return ERROR_FUNCTION_FAILED;
    }
}

ULONG CETWLogging::OnEnable(void* buffer)
{
    const TRACEHANDLE session = api_.SessionOf(buffer);
    if (session == kInvalidTraceSession)
        return GetLastError();

    // The first session keeps the provider until it disables it.
    TRACEHANDLE holder = 0;
    if (!sessionHandle_.compare_exchange_strong(holder, session) && holder != session)
        return ERROR_SUCCESS;
    if (!listener_)
        return ERROR_SUCCESS;

    // A session that really asks for level 0 sets no error, and an older one must not be taken for its.
    SetLastError(ERROR_SUCCESS);
    const UCHAR level = api_.EnableLevelOf(session);
    if (level == 0)
        return GetLastError();
    listener_->OnConfigurationChanged(true, level, api_.EnableFlagsOf(session));
    return ERROR_SUCCESS;
}

void CETWLogging::OnDisable(void* buffer)
{
    // The session is let go first, so that a listener that throws cannot lock later sessions out.
    const TRACEHANDLE session = api_.SessionOf(buffer);
    if (session != kInvalidTraceSession && IsSessionHandle(session))
        sessionHandle_ = 0;
    if (listener_)
        listener_->OnConfigurationChanged(false, threshold_, 0);
}

void CETWLogging::ReadDllIdentity()
{
    const DllIdentity& identity = TheDllIdentity();
    dllFileName_ = identity.fileName;
    dllVersion_ = identity.version;
}

void CETWLogging::Send(LogLevel level, const PayloadBuffer& payload)
{
    Event event{};
    event.header.Size = sizeof(event);
    event.header.Class.Type = kEventType;
    event.header.Class.Level =
        static_cast<UCHAR>(level >= LOG_NORMAL && level <= LOG_CRITICAL ? level : LOG_INFORMATION);
    event.header.Class.Version = kEventVersion;
    event.header.Guid = eventClassGuid_;
    event.header.Flags = WNODE_FLAG_TRACED_GUID | WNODE_FLAG_USE_MOF_PTR;
    event.payload.DataPtr = reinterpret_cast<ULONG_PTR>(payload.Bytes().data());
    event.payload.Length = static_cast<ULONG>(payload.Bytes().size());
    // Without a session this fails, and there is nobody to tell.
    api_.Send(sessionHandle_, event.header);
}

} // namespace ETWLogging
