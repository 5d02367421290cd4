// The interface of the file logger and the ETW logger. Results are Win32 error codes.
#pragma once

#include "foundation/logging/LogLevel.h"

#include <windows.h>

#include <cstdarg>
#include <string>
#include <string_view>

namespace ETWLogging {

class LoggingConfigListenerIf;

inline constexpr DWORD kErrorAlreadyInitialized = 20001;
inline constexpr DWORD kErrorNotInitialized = 20002;

// A group or a host may be left out, but one that is given must not be empty.
constexpr bool AreValidLogNames(const wchar_t* group, const wchar_t* host)
{
    return (!group || *group) && (!host || *host);
}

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

    // These write whatever the threshold is.
    virtual DWORD LogNormal(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...);
    virtual DWORD LogError(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...);
    virtual DWORD LogWarning(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...);
    virtual DWORD LogCritical(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...);
    virtual DWORD LogInformation(const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...);

protected:
    // Formats the text, cuts it to 4,159 characters and hands it to WriteStatement.
    DWORD FormatAndWrite(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
                         va_list arguments);
};

// Hands a formatted statement to the logger's Write. `text` is what FormatIntoV made of `format` and `arguments`, cut
// as the caller's rule says and NUL-terminated where it ends; `arguments` is a list that has not been used yet. When an
// argument brought a control character, the kept text is formatted again with that character escaped, so that outside
// text can neither end a line of the log nor begin one.
DWORD WriteStatement(CLoggingIf& logger, LogLevel level, const wchar_t* file, const wchar_t* function, int line,
                     std::wstring_view text, const wchar_t* format, va_list arguments);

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
