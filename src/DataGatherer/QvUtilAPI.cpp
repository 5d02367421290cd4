#include "DataGatherer/QvUtilAPI.h"

namespace Quillet {

DWORD QvUtilAPI::Initialize()
{
    return loader_.Initialize();
}

BOOL QvUtilAPI::QvCreateTask(const wchar_t* name, const wchar_t* commandLine)
{
    const auto createTask = loader_.QvCreateTask();
    return createTask ? createTask(name, commandLine) : FALSE;
}

BOOL QvUtilAPI::QvDeleteTask(const wchar_t* name)
{
    const auto deleteTask = loader_.QvDeleteTask();
    return deleteTask ? deleteTask(name) : FALSE;
}

DWORD QvUtilAPI::QvGetMachineID(wchar_t* hardwareId, DWORD hardwareChars, wchar_t* softwareId, DWORD softwareChars)
{
    const auto getMachineId = loader_.QvGetMachineID();
    if (!getMachineId)
        return ERROR_FUNCTION_NOT_CALLED;
    return getMachineId(hardwareId, hardwareChars, softwareId, softwareChars);
}

} // namespace Quillet
