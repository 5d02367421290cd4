#include "suite/utility/QvUtilLoader.h"

#include "foundation/text/Path.h"
#include "foundation/trust/TrustedLoading.h"
#include "foundation/win/Module.h"
#include "foundation/win/OutOfMemory.h"
#include "suite/registry/SecureRegistry.h"
#include "suite/registry/SuiteKeys.h"
#include "suite/system/PlatformFolders.h"
#include "suite/system/UserAdmin.h"

#include <algorithm>

namespace {

using namespace Faltrix;

constexpr wchar_t kRememberedFolderValue[] = L"qvutil64_install_dir";
constexpr wchar_t kVersionsSubfolder[] = L"qvutil";

// ERROR_UNHANDLED_EXCEPTION, which the headers of MinGW-w64 lack.
constexpr DWORD kErrorUnhandledException = 574;

// clang-format off
constexpr std::array kEntryPointNames = {
    "QvModulePathFromCLSIDW", "QvModulePathFromCLSIDA", "QvLoadLibraryW", "QvLoadLibraryA", "QvCreateProcessW",
    "QvCreateProcessA", "QvCreateProcess2W", "QvCreateProcess2A", "QvIsNTAdmin", "QvDoesFileExistW", "QvDoesFileExistA",
    "QvGetProgramFilesPathW", "QvGetProgramFilesPathA", "QvRegDeleteKeyW", "QvRegDeleteKeyA", "QvDeleteFilesDeferedW",
    "QvDeleteFilesDeferedA", "QvDeleteDirectoryDeferedW", "QvDeleteDirectoryDeferedA", "QvCopyFilesW", "QvCopyFilesA",
    "QvCreateDirWithPermissions", "QvGetApplicationDataDirectory", "QvGetOSVersion", "QvGetOSVersion2",
    "QvGetKVXVersion", "QvShellExecute", "IsPPInstalled", "QvCreateTask", "QvDeleteTask", "QvEnableTask",
    "QvDisableTask", "QvIsFullScreen", "QvIsMetroMode", "QvBeginFSMonitor", "QvEndFSMonitor", "QvBeginMetroMonitor",
    "QvEndMetroMonitor", "LaunchUIHost", "IsUIHostRunning", "QvGetHardwareID", "QvGetWindowsID", "QvGetMachineID",
    "QvBeginBMMonitor", "QvEndBMMonitor", "QvIsIdleMode", "QvIsIdleMode2", "QvBeginCSMonitor", "QvEndCSMonitor",
    "IsCSModeOn", "IsCSModeOn2", "GetPlatformType", "GetCPUVendorID",
};
// clang-format on

DWORD LoadLibraryIn(const wchar_t* folder, UniqueModule& library)
{
    const std::wstring program = folder ? std::wstring() : ModulePath(nullptr);
    if (!folder && program.empty())
        return GetLastError();

    const std::wstring path = WithTrailingBackslash(folder ? folder : FolderOf(program)) + QvUtil::kFileName;
    if (path.size() >= MAX_PATH)
        return ERROR_FILENAME_EXCED_RANGE;
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return ERROR_FILE_NOT_FOUND;

    // What is in the process already has nothing more to gain from a check.
    if (GetModuleHandleExW(0, path.c_str(), library.put()))
        return ERROR_SUCCESS;
    library = LoadTrustedLibrary(path.c_str(), 0);
    return library ? ERROR_SUCCESS : GetLastError();
}

// Spares later loaders the search.
void RememberFolder(std::wstring folder)
{
    if (!IsUserAdmin())
        return;
    ShortenPath(folder);
    SecureRegWriteText(HKEY_LOCAL_MACHINE, SuiteKeys::kPlatform, kRememberedFolderValue, folder);
}

} // namespace

DWORD QvUtilLoader::Initialize()
{
    entryPoints_ = {};
    if (LoadFromFolder(nullptr) != ERROR_SUCCESS && !LoadFromRememberedFolder() && !LoadFromPlatformFolders())
        return ERROR_MOD_NOT_FOUND;
    BindEntryPoints();
    return ERROR_SUCCESS;
}

DWORD QvUtilLoader::LoadFromFolder(const wchar_t* folder)
{
    UniqueModule library;
    if (const DWORD error = OrOutOfMemory([&] { return LoadLibraryIn(folder, library); }, kErrorUnhandledException))
        return error;
    entryPoints_ = {};
    library_ = std::move(library);
    return ERROR_SUCCESS;
}

void QvUtilLoader::BindEntryPoints() noexcept
{
    static_assert(kEntryPointNames.size() == kEntryPointCount);
    if (library_)
        std::ranges::transform(kEntryPointNames, entryPoints_.begin(),
                               [this](const char* name) { return GetProcAddress(library_.get(), name); });
}

FARPROC QvUtilLoader::EntryPoint(std::string_view name) const noexcept
{
    const size_t index = std::ranges::find(kEntryPointNames, name) - kEntryPointNames.begin();
    return index < kEntryPointCount ? entryPoints_[index] : nullptr;
}

QvUtil::GetMachineIDFunction* QvUtilLoader::QvGetMachineID() const noexcept
{
    return FunctionCast<QvUtil::GetMachineIDFunction*>(EntryPoint("QvGetMachineID"));
}

QvUtil::GetApplicationDataDirectoryFunction* QvUtilLoader::QvGetApplicationDataDirectory() const noexcept
{
    return FunctionCast<QvUtil::GetApplicationDataDirectoryFunction*>(EntryPoint("QvGetApplicationDataDirectory"));
}

QvUtil::CreateTaskFunction* QvUtilLoader::QvCreateTask() const noexcept
{
    return FunctionCast<QvUtil::CreateTaskFunction*>(EntryPoint("QvCreateTask"));
}

QvUtil::DeleteTaskFunction* QvUtilLoader::QvDeleteTask() const noexcept
{
    return FunctionCast<QvUtil::DeleteTaskFunction*>(EntryPoint("QvDeleteTask"));
}

bool QvUtilLoader::LoadFromRememberedFolder()
{
    std::wstring folder;
    SecureRegReadText(HKEY_LOCAL_MACHINE, SuiteKeys::kPlatform, kRememberedFolderValue, folder);
    return !folder.empty() && LoadFromFolder(folder.c_str()) == ERROR_SUCCESS;
}

bool QvUtilLoader::LoadFromPlatformFolders()
{
    std::wstring platform;
    if (GetPlatformFolder(platform) != ERROR_SUCCESS)
        return false;

    const std::optional<std::wstring> highest = FindHighestVersionFolder(platform + kVersionsSubfolder);
    if (highest && LoadFromFolder(highest->c_str()) == ERROR_SUCCESS) {
        RememberFolder(*highest);
        return true;
    }
    return LoadFromFolder(platform.c_str()) == ERROR_SUCCESS;
}
