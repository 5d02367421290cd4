#include "suite/system/UserAdmin.h"

#include "foundation/win/Handles.h"

#include <span>
#include <vector>

bool IsUserAdmin()
{
    Faltrix::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return false;

    DWORD size = 0;
    GetTokenInformation(token.get(), TokenGroups, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    if (buffer.empty() || !GetTokenInformation(token.get(), TokenGroups, buffer.data(), size, &size))
        return false;

    const auto* groups = reinterpret_cast<const TOKEN_GROUPS*>(buffer.data());
    for (const SID_AND_ATTRIBUTES& group : std::span(groups->Groups, groups->GroupCount)) {
        if (IsWellKnownSid(group.Sid, WinBuiltinAdministratorsSid))
            return (group.Attributes & SE_GROUP_ENABLED) != 0;
    }
    return false;
}
