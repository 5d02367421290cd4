// Where the suite's platform files are installed. Any thread may ask.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

// The platform folder in its short form, ending in a backslash. The result is a Win32 code; it is a failure, and the
// folder empty, when there is no such folder.
DWORD GetPlatformFolder(std::wstring& folder);

// The subfolder of `base` whose name, such as "1,10,0,0", is the highest version.
std::optional<std::wstring> FindHighestVersionFolder(const std::wstring& base);

// Turns an existing path into its short form. The result is a Win32 code, and after a failure the path is unchanged.
DWORD ShortenPath(std::wstring& path);
