// The default logger: a classic ETW provider that sends each entry as one event to the session that has enabled it.
//
// The process logger owns it. Once it is initialised any thread may write, while a thread of the event-tracing system
// delivers the controller's requests.
#pragma once

#include "foundation/logging/LoggingIf.h"
#include "foundation/logging/etw/ETWAppProperties.h"
#include "foundation/logging/etw/EventRecord.h"
#include "foundation/logging/etw/LoggingConfigListenerIf.h"
#include "foundation/logging/etw/TraceApi.h"
#include "foundation/win/Locks.h"

#include <atomic>
#include <memory>
#include <string>

namespace ETWLogging {

class CETWLogging : public CLoggingIf_ex {
public:
    explicit CETWLogging(TraceApi& api = SystemTraceApi()) noexcept : api_(api) {}
    ~CETWLogging() override;

    DWORD Initialize(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                     LoggingConfigListenerIf* listener) override;
    // Registers the provider. A failure is reported once and not tried again.
    DWORD EnsureStarted() override;
    std::wstring& GetQualifiedName(std::wstring& name) const override { return name = qualifiedName_; }
    std::wstring& GetGroup(std::wstring& group) const override { return group = group_; }
    DWORD Uninitialize() override;
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }
    void Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
             ...) override;
    DWORD Write(const wchar_t* file, const wchar_t* function, int line, LogLevel level, const wchar_t* text) override;
    bool IsLevelEnabled(LogLevel level, const wchar_t* file, const wchar_t* function) const override;
    void SetMaxEntries(unsigned) override {}
    unsigned GetMaxEntries() const override { return 0; }
    void SetMaxSize(unsigned) override {}
    unsigned GetMaxSize() const override { return 0; }
    void SetSeverity(unsigned severity) override { threshold_ = NearestLogLevel(severity); }
    unsigned GetSeverity() const override { return threshold_; }

    // The logger takes `listener` over unless it returns an error.
    DWORD InitializeEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                       LoggingConfigListenerIf* listener) override;
    DWORD WriteEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* text) override;
    DWORD WriteV(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                 va_list arguments) override;
    DWORD LogEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                ...) override;

protected:
    virtual bool IsSessionHandle(TRACEHANDLE handle) const { return handle == sessionHandle_; }
    virtual ULONG ControlCallback(WMIDPREQUESTCODE request, void* buffer);
    virtual void SetEventClassGuid();
    virtual std::wstring& GetModuleName(std::wstring& name, HMODULE module, bool stripExtension) const;
    virtual void BuildQualifiedName();
    virtual DWORD UnregisterProvider();
    virtual DWORD Stop();
    virtual LogLevel MapLevel(LogLevel level) const;
    // Everything but the message.
    virtual void FillEventRecord(const wchar_t* file, const wchar_t* function, int line, EventRecord& record) const;

private:
    static ULONG WINAPI OnControlRequest(WMIDPREQUESTCODE request, void* context, ULONG* bufferSize,
                                         void* buffer) noexcept;
    ULONG OnEnable(void* buffer);
    void OnDisable(void* buffer);
    void ReadDllIdentity();
    void Send(LogLevel level, const PayloadBuffer& payload);

    TraceApi& api_;

    std::atomic<bool> started_ = false; // the registration has been tried
    Faltrix::CriticalSection registrationLock_;
    TRACEHANDLE registrationHandle_ = 0;

    std::atomic<bool> enabled_ = true;
    std::atomic<LogLevel> threshold_ = LOG_INFORMATION;
    std::atomic<TRACEHANDLE> sessionHandle_ = 0;

    // These do not change while the provider is registered.
    DWORD processId_ = 0;
    GUID eventClassGuid_{};
    std::unique_ptr<LoggingConfigListenerIf> listener_;
    std::wstring group_;
    std::wstring host_;
    std::wstring processName_;
    std::wstring moduleName_;
    std::wstring qualifiedName_;
    std::wstring dllFileName_;
    std::wstring dllVersion_;
    internal::ETWAppProperties properties_;
};

} // namespace ETWLogging
