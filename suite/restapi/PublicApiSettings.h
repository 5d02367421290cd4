// The settings of the suite's public web API, which the installer puts under HKLM\SOFTWARE\Velcor\KVX\PublicApi. None
// has a built-in value. Each call reads the registry anew and logs one error line when it cannot; any thread may call.
#pragma once

#include <optional>
#include <string>

namespace PublicApiSettings {

inline constexpr wchar_t kKey[] = L"SOFTWARE\\Velcor\\KVX\\PublicApi";

// REG_SZ: the https scheme, the host and an optional port.
inline constexpr wchar_t kBaseUrlValue[] = L"BaseUrl";

// REG_BINARY: UTF-16 text, sealed with DPAPI for the local machine and without extra entropy.
inline constexpr wchar_t kAppKeyValue[] = L"AppKey";
inline constexpr wchar_t kSharedSecretValue[] = L"SharedSecret";

// Without a trailing slash. Nothing when it is missing or not https.
std::optional<std::wstring> ReadBaseUrl();

// Empty when it cannot be read.
std::wstring ReadSecret(const wchar_t* valueName);

} // namespace PublicApiSettings
