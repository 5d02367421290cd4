// The suite's keys under HKEY_LOCAL_MACHINE that several components use. A component whose diagnostics spell one of
// them in another way keeps its own text.
#pragma once

namespace SuiteKeys {

inline constexpr wchar_t kProduct[] = L"SOFTWARE\\Velcor\\KVX";
inline constexpr wchar_t kSettings[] = L"SOFTWARE\\Velcor\\KVX\\Settings";
inline constexpr wchar_t kQueryParams[] = L"SOFTWARE\\Velcor\\KVX\\AppInfo\\Substitute\\QueryParams";
inline constexpr wchar_t kPlatform[] = L"SOFTWARE\\Velcor\\Platform";

} // namespace SuiteKeys
