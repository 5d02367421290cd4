// The stand-in for the suite's utility library: what it answers, and how it gets onto a machine. Link standin_qvutil.
//
// Its calls ask ShouldFail under the names "QvUtil::QvGetMachineID", "QvUtil::QvGetApplicationDataDirectory",
// "QvUtil::QvCreateTask" and "QvUtil::QvDeleteTask".
#pragma once

#include <windows.h>

#include <string>

namespace Standin {

inline constexpr wchar_t kHardwareId[] = L"7c1e9a40d2b85f63a1c4e8097b3d5f26";
inline constexpr wchar_t kSoftwareId[] = L"e4b6083f5a97c21d6e0f84b2c95a7d13";

// What the two calls that give a Win32 code return when they are made to fail.
inline constexpr DWORD kQvUtilFailure = ERROR_GEN_FAILURE;

// A product's data folder is the subfolder of this one that has its name. It is made when it is asked for.
inline constexpr wchar_t kApplicationDataRoot[] = L"C:\\ProgramData\\Velcor";

// A scheduled task is a text value of this HKLM key: its name and its command line.
inline constexpr wchar_t kScheduledTasksKey[] = L"SOFTWARE\\Velcor\\Standins\\Tasks";

// Copies the signed library into the folder, names that folder in the registry as the suite's installer does, and
// returns the library's path.
std::wstring InstallQvUtil(const std::wstring& folder = L"C:\\Program Files\\Velcor\\QvUtil");

// Makes the loader forget that folder.
void UninstallQvUtil();

} // namespace Standin
