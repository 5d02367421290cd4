#include "foundation/trust/FileTrust.h"

#include <softpub.h>
#include <wintrust.h>

namespace Faltrix {
namespace {

constexpr DWORD kOffline = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;

LONG Verify(const std::wstring& path, DWORD stateAction, DWORD providerFlags) noexcept
{
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = path.c_str();

    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = stateAction;
    data.dwProvFlags = providerFlags;

    const auto noUser = static_cast<HWND>(INVALID_HANDLE_VALUE);
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    const LONG result = WinVerifyTrust(noUser, &action, &data);

    // A failed check leaves state behind too.
    if (stateAction == WTD_STATEACTION_VERIFY) {
        data.dwStateAction = WTD_STATEACTION_CLOSE;
        WinVerifyTrust(noUser, &action, &data);
    }
    return result;
}

} // namespace

bool VerifyFileHash(const std::wstring& path) noexcept
{
    return Verify(path, WTD_STATEACTION_IGNORE, kOffline | WTD_NO_POLICY_USAGE_FLAG | WTD_HASH_ONLY_FLAG) ==
           ERROR_SUCCESS;
}

LONG VerifyFileTrust(const std::wstring& path) noexcept
{
    return Verify(path, WTD_STATEACTION_VERIFY, kOffline);
}

} // namespace Faltrix
