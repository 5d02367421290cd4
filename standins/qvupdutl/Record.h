// How qvupdutl.exe tells the control class of each of its runs.
#pragma once

namespace Standin::UpdateUtilityRecord {

// Under HKEY_LOCAL_MACHINE: a value for each run, named by its number from 0, that holds the arguments with a NUL
// behind each.
inline constexpr wchar_t kRunsKey[] = L"SOFTWARE\\Standins\\UpdateUtility";

// Held while a run takes its number and writes its value.
inline constexpr wchar_t kMutexName[] = L"StandinUpdateUtility";

} // namespace Standin::UpdateUtilityRecord
