// The stand-in QvUtil.dll. It exports only what the product calls.
#include "standins/common/Faults.h"
#include "standins/qvutil/QvUtil.h"
#include "suite/utility/QvUtilExports.h"

#include <shlwapi.h>
#include <strsafe.h>

using namespace Standin;

extern "C" {

__declspec(dllexport) QvUtil::GetMachineIDFunction QvGetMachineID;
__declspec(dllexport) QvUtil::GetApplicationDataDirectoryFunction QvGetApplicationDataDirectory;
__declspec(dllexport) QvUtil::CreateTaskFunction QvCreateTask;
__declspec(dllexport) QvUtil::DeleteTaskFunction QvDeleteTask;

DWORD WINAPI QvGetMachineID(wchar_t* hardwareId, DWORD hardwareChars, wchar_t* softwareId, DWORD softwareChars)
{
    if (ShouldFail("QvUtil::QvGetMachineID"))
        return kQvUtilFailure;
    if (FAILED(StringCchCopyW(hardwareId, hardwareChars, kHardwareId)) ||
        FAILED(StringCchCopyW(softwareId, softwareChars, kSoftwareId)))
        return ERROR_INSUFFICIENT_BUFFER;
    return ERROR_SUCCESS;
}

DWORD WINAPI QvGetApplicationDataDirectory(const wchar_t* product, wchar_t* folder)
{
    if (ShouldFail("QvUtil::QvGetApplicationDataDirectory"))
        return kQvUtilFailure;
    if (!PathCombineW(folder, kApplicationDataRoot, product))
        return ERROR_FILENAME_EXCED_RANGE;
    CreateDirectoryW(kApplicationDataRoot, nullptr);
    CreateDirectoryW(folder, nullptr);
    return ERROR_SUCCESS;
}

BOOL WINAPI QvCreateTask(const wchar_t* name, const wchar_t* commandLine)
{
    const auto size = static_cast<DWORD>((wcslen(commandLine) + 1) * sizeof(wchar_t));
    return !ShouldFail("QvUtil::QvCreateTask") &&
           RegSetKeyValueW(HKEY_LOCAL_MACHINE, kScheduledTasksKey, name, REG_SZ, commandLine, size) == ERROR_SUCCESS;
}

BOOL WINAPI QvDeleteTask(const wchar_t* name)
{
    return !ShouldFail("QvUtil::QvDeleteTask") &&
           RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, kScheduledTasksKey, name) == ERROR_SUCCESS;
}

} // extern "C"
