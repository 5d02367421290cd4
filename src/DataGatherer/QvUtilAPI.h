// The data gatherer's way to the suite's utility library, which stays loaded for as long as the adapter lives. One
// thread at a time.
#pragma once

#include "suite/utility/QvUtilLoader.h"

#include <windows.h>

namespace Quillet {

class QvUtilAPI {
public:
    // ERROR_MOD_NOT_FOUND when there is no library that may be loaded.
    virtual DWORD Initialize();

    // FALSE without the entry point.
    virtual BOOL QvCreateTask(const wchar_t* name, const wchar_t* commandLine);
    virtual BOOL QvDeleteTask(const wchar_t* name);

    // ERROR_FUNCTION_NOT_CALLED without the entry point.
    virtual DWORD QvGetMachineID(wchar_t* hardwareId, DWORD hardwareChars, wchar_t* softwareId, DWORD softwareChars);

    virtual ~QvUtilAPI() = default;

private:
    QvUtilLoader loader_;
};

} // namespace Quillet
