#include "foundation/logging/file/Logging.h"

#include "foundation/logging/ProgramData.h"
#include "foundation/logging/file/LogLine.h"
#include "foundation/sysinfo/FileSystem.h"
#include "foundation/text/ArgumentList.h"
#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "foundation/win/OutOfMemory.h"
#include "foundation/win/ScopeExit.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace ETWLogging {
namespace {

using namespace Faltrix;

constexpr wchar_t kMutexSuffix[] = L"_CAD0E02E86CD4436B6318C111B9092AC";
constexpr DWORD kMutexTimeoutMs = 7000;
constexpr wchar_t kIniName[] = L"\\log.ini";
constexpr unsigned kSeverityThatNothingReaches = 10000;

} // namespace

// The program's mutex, and the object's own lock for the case that the wait runs out. The mutex comes first, so that
// the threads of this process wait for a stuck one side by side and not one after the other.
class CLogging::Lock {
public:
    explicit Lock(CLogging& logger) : program_(logger.ProgramMutex(), kMutexTimeoutMs), object_(logger.lock_) {}

private:
    TimedMutexLock program_;
    std::scoped_lock<CriticalSection> object_;
};

DWORD CLogging::Initialize(const wchar_t* group, HMODULE moduleInstance, const wchar_t* host, LoggingConfigListenerIf*)
{
    return OrOutOfMemory([&]() -> DWORD {
        const std::wstring programPath = ModulePath(nullptr);
        if (programPath.empty())
            return GetLastError();
        // Before anything else, because the settings are read from a file that another process may be rewriting.
        if (const DWORD error = OpenProgramMutex(BaseNameOf(programPath)))
            return error;

        const Lock lock(*this);
        if (target_)
            return kErrorAlreadyInitialized;
        const ScopeExit restoreDefaults([this] {
            if (!target_)
                Apply({});
        });
        return SetUp(programPath, group, moduleInstance, host);
    });
}

DWORD CLogging::Uninitialize()
{
    const Lock lock(*this);
    if (!target_)
        return kErrorNotInitialized;
    target_.reset();
    Apply({});
    return ERROR_SUCCESS;
}

void CLogging::Log(LogLevel level, const wchar_t* file, const wchar_t* function, int line, const wchar_t* format, ...)
{
    if (!enabled_ || level < severity_)
        return;
    ArgumentList arguments;
    va_start(arguments.list, format);
    FormatAndWrite(level, file, function, line, format, arguments.list);
}

DWORD CLogging::Write(const wchar_t* file, const wchar_t* function, int line, LogLevel level, const wchar_t* text)
{
    return OrOutOfMemory([&]() -> DWORD {
        const Lock lock(*this);
        if (!target_ || !CheckFolder(*target_) || IsNullOrEmpty(text))
            return ERROR_INVALID_PARAMETER;
        return WriteLine(*target_, file, function, line, level, text);
    });
}

void CLogging::SetMaxEntries(unsigned count)
{
    maxEntries_ = std::clamp(count, kMaxEntriesSetting.min, kMaxEntriesSetting.max);
}

void CLogging::SetMaxSize(unsigned bytes)
{
    maxSize_ = std::clamp(bytes, kMaxSizeSetting.min, kMaxSizeSetting.max);
}

unsigned CLogging::Release()
{
    const unsigned count = --refCount_;
    if (count == 0)
        delete this;
    return count;
}

DWORD CLogging::GetProgramDataFolder(wchar_t* buffer, size_t capacity) const
{
    if (!buffer)
        return ERROR_INVALID_PARAMETER;
    std::wstring folder;
    if (const DWORD error = FindProgramDataFolder(folder))
        return error;

    if (capacity > 0)
        buffer[folder.copy(buffer, capacity - 1)] = L'\0';
    return folder.size() < capacity ? ERROR_SUCCESS : ERROR_FILE_EXISTS;
}

DWORD CLogging::OpenProgramMutex(std::wstring_view programName)
{
    if (programName.empty())
        return ERROR_OUTOFMEMORY;

    const std::wstring name = std::wstring(programName) + kMutexSuffix;
    const std::scoped_lock lock(lock_);
    if (!mutex_)
        mutex_.reset(CreateMutexW(nullptr, FALSE, name.c_str()));
    return mutex_ ? ERROR_SUCCESS : GetLastError();
}

HANDLE CLogging::ProgramMutex()
{
    const std::scoped_lock lock(lock_);
    return mutex_.get();
}

DWORD CLogging::SetUp(const std::wstring& programPath, const wchar_t* group, HMODULE moduleInstance,
                      const wchar_t* host)
{
    if (!AreValidLogNames(group, host))
        return ERROR_INVALID_PARAMETER;
    std::array<wchar_t, MAX_PATH> programData{};
    if (const DWORD error = GetProgramDataFolder(programData.data(), programData.size()))
        return error;

    const std::wstring baseFolder = std::wstring(UpToNul(programData)) + kLogSubfolder;
    const std::wstring programName(BaseNameOf(programPath));
    const std::wstring modulePath = ModulePath(moduleInstance);

    Target target;
    target.moduleFileName = FileNameOf(modulePath.empty() ? programPath : modulePath);
    target.processId = GetCurrentProcessId();
    target.logFolder = (group ? baseFolder + L'\\' + group : baseFolder) + L'\\' + programName;
    target.files.pathPrefix = target.logFolder + L'\\' + (host ? programName + L'_' + host : programName);
    target.files.iniPath = target.logFolder + kIniName;

    LogSettings settings{enabled_, maxSize_, maxEntries_, severity_, options_};
    LoadLogSettings(target.files.iniPath, baseFolder + kIniName, settings);
    Apply(settings);
    target_ = std::move(target);
    return ERROR_SUCCESS;
}

void CLogging::Apply(const LogSettings& settings)
{
    enabled_ = settings.enable != 0;
    SetMaxSize(settings.maxSize);
    SetMaxEntries(settings.maxEntries);
    severity_ = settings.severity;
    options_ = settings.options;
}

bool CLogging::CheckFolder(Target& target)
{
    if (target.folderState != FolderState::Unchecked)
        return target.folderState == FolderState::Ready;

    if (CreateDirectoryPath(target.logFolder.c_str(), nullptr)) {
        target.folderState = FolderState::Ready;
        return true;
    }
    target.folderState = FolderState::Unusable;
    enabled_ = false;
    severity_ = kSeverityThatNothingReaches;
    return false;
}

DWORD CLogging::WriteLine(const Target& target, const wchar_t* file, const wchar_t* function, int line, LogLevel level,
                          const wchar_t* text)
{
    UniqueHandle logFile;
    if (const DWORD error = OpenCurrentLogFile(target.files, maxEntries_, maxSize_, logFile))
        return error;
    if (!LogLevelName(level))
        return ERROR_INVALID_PARAMETER;

    SYSTEMTIME now;
    GetLocalTime(&now);
    const std::wstring output = FormatLogLine({.time = now,
                                               .level = level,
                                               .program = target.moduleFileName.c_str(),
                                               .processId = target.processId,
                                               .threadId = GetCurrentThreadId(),
                                               .file = file,
                                               .line = line,
                                               .function = function,
                                               .text = text},
                                              options_);
    const DWORD result = AppendToLogFile(logFile.get(), output);
    if (options_ & kLogOptionDebugger)
        OutputDebugStringW(output.c_str());
    return result;
}

} // namespace ETWLogging
