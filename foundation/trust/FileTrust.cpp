#include "foundation/trust/FileTrust.h"

#include <softpub.h>
#include <wintrust.h>

namespace Faltrix {
namespace {

constexpr DWORD kOffline = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;

LONG Verify(const LibraryFile& held, DWORD stateAction, DWORD providerFlags) noexcept
{
    if (!held.Handle())
        return static_cast<LONG>(held.OpenError());

    // The path alone would have the file opened anew.
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = held.Path().c_str();
    file.hFile = held.Handle();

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

bool VerifyFileHash(const LibraryFile& file) noexcept
{
    return Verify(file, WTD_STATEACTION_IGNORE, kOffline | WTD_NO_POLICY_USAGE_FLAG | WTD_HASH_ONLY_FLAG) ==
           ERROR_SUCCESS;
}

LONG VerifyFileTrust(const LibraryFile& file) noexcept
{
    return Verify(file, WTD_STATEACTION_VERIFY, kOffline);
}

} // namespace Faltrix
