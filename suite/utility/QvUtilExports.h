// The contract with the suite's utility library, QvUtil.dll: the prototypes of those of its exports that we call.
// They are bound by name through QvUtilLoader, never linked.
#pragma once

#include <windows.h>

namespace QvUtil {

inline constexpr wchar_t kFileName[] = L"QvUtil.dll";

// The room, in characters, that the library expects of the folder buffer below.
inline constexpr size_t kDataDirectoryChars = 520;

// ERROR_SUCCESS when both identifiers were written, as NUL-terminated text.
using GetMachineIDFunction = DWORD WINAPI(wchar_t* hardwareId, DWORD hardwareChars, wchar_t* softwareId,
                                          DWORD softwareChars);

// ERROR_SUCCESS when the product's data folder was written, without a trailing backslash.
using GetApplicationDataDirectoryFunction = DWORD WINAPI(const wchar_t* product, wchar_t* folder);

// Non-zero when the scheduled task was made or removed.
using CreateTaskFunction = BOOL WINAPI(const wchar_t* name, const wchar_t* commandLine);
using DeleteTaskFunction = BOOL WINAPI(const wchar_t* name);

} // namespace QvUtil
