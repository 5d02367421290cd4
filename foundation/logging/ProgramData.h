// Where both loggers keep their files.
#pragma once

#include "foundation/sysinfo/ShlObjAPI.h"

#include <string>

namespace ETWLogging {

// The folder of all logs, below the common application-data folder.
inline constexpr wchar_t kLogSubfolder[] = L"\\Velcor\\QVLOGS";

// The common application-data folder, which is created when it is missing.
inline DWORD FindProgramDataFolder(std::wstring& folder)
{
    folder = Faltrix::KnownFolderPath(FOLDERID_ProgramData, KF_FLAG_CREATE);
    return folder.empty() ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

} // namespace ETWLogging
