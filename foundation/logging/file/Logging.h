// The file logger. Each program has a folder of rotating UTF-16 files, which all its threads, modules and processes
// share under a named mutex. The process logger owns it, and any thread may call it.
#pragma once

#include "foundation/logging/LoggingIf.h"
#include "foundation/logging/file/LogFiles.h"
#include "foundation/logging/file/LogIni.h"
#include "foundation/win/Handles.h"
#include "foundation/win/Locks.h"

#include <atomic>
#include <optional>
#include <string>

namespace ETWLogging {

class CLogging : public CLoggingIf {
public:
    DWORD Initialize(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host,
                     LoggingConfigListenerIf* listener) override;
    DWORD EnsureStarted() override { return ERROR_SUCCESS; }
    DWORD Uninitialize() override;
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    bool IsEnabled() const override { return enabled_; }
    void Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format,
             ...) override;
    // Unlike Log, it writes whatever the threshold is and even when the logger is not enabled.
    DWORD Write(const wchar_t* file, const wchar_t* function, int line, LogLevel level, const wchar_t* text) override;
    bool IsLevelEnabled(LogLevel level, const wchar_t*, const wchar_t*) const override { return level >= severity_; }
    void SetMaxEntries(unsigned count) override;
    unsigned GetMaxEntries() const override { return maxEntries_; }
    void SetMaxSize(unsigned bytes) override;
    unsigned GetMaxSize() const override { return maxSize_; }
    void SetSeverity(unsigned severity) override { severity_ = NearestLogLevel(severity); }
    unsigned GetSeverity() const override { return severity_; }
    unsigned AddRef() override { return ++refCount_; }
    unsigned Release() override;

    // ERROR_FILE_EXISTS when the path had to be cut to fit.
    virtual DWORD GetProgramDataFolder(wchar_t* buffer, size_t capacity) const;

private:
    class Lock;

    enum class FolderState { Unchecked, Ready, Unusable };

    // What an initialised logger has.
    struct Target {
        std::wstring moduleFileName;
        DWORD processId = 0;
        std::wstring logFolder;
        FolderState folderState = FolderState::Unchecked;
        LogFiles files;
    };

    DWORD OpenProgramMutex(std::wstring_view programName);
    HANDLE ProgramMutex();
    DWORD SetUp(const std::wstring& programPath, const wchar_t* group, HMODULE moduleInstance, const wchar_t* host);
    void Apply(const LogSettings& settings);
    bool CheckFolder(Target& target);
    DWORD WriteLine(const Target& target, const wchar_t* file, const wchar_t* function, int line, LogLevel level,
                    const wchar_t* text);

    std::atomic<unsigned> refCount_ = 0;
    std::atomic<bool> enabled_ = kEnableSetting.fallback != 0;
    std::atomic<unsigned> maxSize_ = kMaxSizeSetting.fallback;
    std::atomic<unsigned> maxEntries_ = kMaxEntriesSetting.fallback;
    std::atomic<unsigned> severity_ = kSeveritySetting.fallback;

    Faltrix::CriticalSection lock_; // guards the members below
    Faltrix::UniqueHandle mutex_;   // stays open once it has been opened
    unsigned options_ = kOptionsSetting.fallback;
    std::optional<Target> target_;
};

} // namespace ETWLogging
