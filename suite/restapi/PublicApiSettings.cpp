#include "suite/restapi/PublicApiSettings.h"

#include "foundation/crypto/Wipe.h"
#include "foundation/logging/Log.h"
#include "foundation/text/Text.h"
#include "suite/registry/SecureRegistry.h"

#include <wincrypt.h>

namespace PublicApiSettings {
namespace {

constexpr wchar_t kLogSource[] = L"include\\PublicApiSettings";

DWORD ReadBinary(const wchar_t* valueName, std::vector<BYTE>& bytes)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (const DWORD error =
            SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, valueName, &type, nullptr, &size, kSecureRegPlain))
        return error;
    if (type != REG_BINARY || size == 0)
        return ERROR_INVALID_DATA;

    bytes.resize(size);
    return SecureRegReadValue(HKEY_LOCAL_MACHINE, kKey, valueName, &type, bytes.data(), &size, kSecureRegPlain);
}

DWORD ReadSealedText(const wchar_t* valueName, std::wstring& text)
{
    std::vector<BYTE> bytes;
    if (const DWORD error = ReadBinary(valueName, bytes))
        return error;

    DATA_BLOB sealed{static_cast<DWORD>(bytes.size()), bytes.data()};
    Faltrix::UnprotectedData plain;
    if (!CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, plain.put()))
        return GetLastError() ? GetLastError() : ERROR_INVALID_DATA;

    const std::span<const BYTE> units = plain.bytes();
    if (units.size() % sizeof(wchar_t) != 0)
        return ERROR_INVALID_DATA;
    text = Faltrix::UpToNul(std::span(reinterpret_cast<const wchar_t*>(units.data()), units.size() / sizeof(wchar_t)));
    return ERROR_SUCCESS;
}

} // namespace

std::optional<std::wstring> ReadBaseUrl()
{
    constexpr wchar_t kFunction[] = L"PublicApiSettings::ReadBaseUrl";
    constexpr std::wstring_view kScheme = L"https://";

    std::wstring url;
    if (const DWORD error = SecureRegReadText(HKEY_LOCAL_MACHINE, kKey, kBaseUrlValue, url)) {
        LOG(LOG_ERROR, kFunction, L"The setting %s\\%s cannot be read (error %lu); no request is made", kKey,
            kBaseUrlValue, error);
        return std::nullopt;
    }

    url.erase(url.find_last_not_of(L'/') + 1);
    if (!Faltrix::ToLowerAscii(url).starts_with(kScheme)) {
        LOG(LOG_ERROR, kFunction, L"The setting %s\\%s is not an https address; no request is made", kKey,
            kBaseUrlValue);
        return std::nullopt;
    }
    return url;
}

std::wstring ReadSecret(const wchar_t* valueName)
{
    std::wstring secret;
    if (const DWORD error = ReadSealedText(valueName, secret)) {
        LOG(LOG_ERROR, L"PublicApiSettings::ReadSecret",
            L"The setting %s\\%s cannot be read or unsealed (error 0x%X); it counts as empty", kKey, valueName, error);
    }
    return secret;
}

} // namespace PublicApiSettings
