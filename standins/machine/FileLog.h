// Turns the file log of the built DLLs on and reads it back. Like Machine.h it changes the machine for real, and a
// failure throws std::runtime_error.
#pragma once

#include <windows.h>

#include <string>

namespace Standin {

// Deletes all earlier logs and makes the DLLs that are loaded from now on write every level to log files, with the
// source file, the line and the function name. The choice of logger lives under HKLM\SOFTWARE\Velcor, so call this
// again after that key has been wiped.
void EnableFileLog();

// The folder that holds the common log.ini and, in <group>\<program>, the log files. Without a trailing backslash.
std::wstring FileLogFolder();

// The text of all log files, in the order of their paths and without byte-order marks; empty when there are none.
// With a group, which is the name given to NewModule, only that group's files.
std::wstring ReadFileLog(const std::wstring& group = {});

// The pieces of the above. Mechanism 1 is the file logger; a setting goes, scrambled, into the folder's log.ini.
void SetLoggingMechanism(DWORD mechanism);
void SetLogSetting(const std::wstring& folder, const std::wstring& key, int value);
std::wstring ReadLogFile(const std::wstring& path);

} // namespace Standin
