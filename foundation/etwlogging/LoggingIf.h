// The interface of the file logger and the ETW logger. Results are Win32 error codes.
#pragma once

#include "foundation/etwlogging/LogLevel.h"

#include <windows.h>

#include <cstdarg>
#include <string>

namespace ETWLogging {

class LoggingConfigListenerIf;

class CLoggingIf {
public:
    virtual ~CLoggingIf() = default;

    virtual DWORD Initialize(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                             LoggingConfigListenerIf* listener) = 0;
    virtual DWORD EnsureStarted() = 0;
    virtual std::wstring& GetQualifiedName(std::wstring& name) const { return name; }
    virtual std::wstring& GetGroup(std::wstring& group) const { return group; }
    virtual DWORD Uninitialize() = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                     ...) = 0;
    virtual DWORD Write(const wchar_t* file, const wchar_t* function, int line, LogLevel level,
                        const wchar_t* text) = 0;
    virtual bool IsLevelEnabled(LogLevel level, const wchar_t* file, const wchar_t* function) const = 0;
    virtual void SetMaxEntries(unsigned count) = 0;
    virtual unsigned GetMaxEntries() const = 0;
    virtual void SetMaxSize(unsigned bytes) = 0;
    virtual unsigned GetMaxSize() const = 0;
    virtual void SetSeverity(unsigned severity) = 0;
    virtual unsigned GetSeverity() const = 0;
    virtual unsigned AddRef() { return 0; }
    virtual unsigned Release() { return 0; }
};

class CLoggingIf_ex : public CLoggingIf {
public:
    virtual DWORD InitializeEx(const wchar_t* appName, const wchar_t* group, HMODULE moduleInstance,
                               const wchar_t* host, LoggingConfigListenerIf* listener) = 0;
    virtual DWORD WriteEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                          const wchar_t* text) = 0;
    virtual DWORD WriteV(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                         va_list arguments) = 0;
    virtual DWORD LogEx(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                        ...) = 0;
};

} // namespace ETWLogging
