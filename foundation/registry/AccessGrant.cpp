#include "foundation/registry/AccessGrant.h"

#include "foundation/sysinfo/OSInfoProxy.h"
#include "foundation/win/Handles.h"
#include "foundation/win/OutOfMemory.h"

#include <aclapi.h>

#include <array>
#include <vector>

namespace Faltrix {
namespace {

// The key's access list with the grant merged in. It stays null for a key without one, which is open to all already.
DWORD ReadListWithGrant(HKEY key, UniqueLocal<ACL>& merged)
{
    DWORD size = 0;
    if (const DWORD error = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
        error != ERROR_INSUFFICIENT_BUFFER)
        return error;
    if (size == 0)
        return ERROR_BAD_LENGTH;
    std::vector<BYTE> descriptor(size);
    if (const DWORD error = RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data(), &size))
        return error;

    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ACL* current = nullptr;
    if (!GetSecurityDescriptorDacl(descriptor.data(), &present, &current, &defaulted))
        return GetLastError();
    if (!present || !current)
        return ERROR_SUCCESS;

    SID everyone{SID_REVISION, 1, {SECURITY_WORLD_SID_AUTHORITY}, {SECURITY_WORLD_RID}};
    EXPLICIT_ACCESS_W grant{KEY_READ, SET_ACCESS, SUB_CONTAINERS_AND_OBJECTS_INHERIT, {}};
    grant.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    grant.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    grant.Trustee.ptstrName = reinterpret_cast<wchar_t*>(&everyone);
    return SetEntriesInAclW(1, &grant, current, merged.put());
}

DWORD WriteList(HKEY key, ACL* list)
{
    SECURITY_DESCRIPTOR descriptor;
    if (!InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE))
        return GetLastError();
    return RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
}

// Writes `list`, or without one the key's own list with the grant. The registry's depth limit bounds the recursion.
DWORD Grant(HKEY key, ACL* list, SubKeyAccess subKeys)
{
    UniqueLocal<ACL> merged;
    if (!list) {
        if (const DWORD error = ReadListWithGrant(key, merged))
            return error;
        list = merged.get();
    }
    if (const DWORD error = list ? WriteList(key, list) : ERROR_SUCCESS; error || subKeys == SubKeyAccess::Unchanged)
        return error;

    // By index, which needs no right on the key but that of enumerating it. Granting changes no name, so the indices
    // stay put.
    for (DWORD index = 0;; ++index) {
        std::array<wchar_t, MAX_PATH> name;
        DWORD length = name.size();
        if (const LSTATUS error = RegEnumKeyExW(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr))
            return error == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : error;
        UniqueKey subKey;
        if (RegOpenKeyExW(key, name.data(), 0, KEY_ALL_ACCESS, subKey.put()) != ERROR_SUCCESS)
            continue;
        if (const DWORD error = Grant(subKey.get(), subKeys == SubKeyAccess::SameAsKey ? list : nullptr, subKeys))
            return error;
    }
}

} // namespace

DWORD GrantEveryoneReadAccess(HKEY key, SubKeyAccess subKeys)
{
    if (!key)
        return ERROR_INVALID_PARAMETER;
    return OrOutOfMemory([&]() -> DWORD {
        return internal::OSInfoProxy<>().IsWindowsNT() ? Grant(key, nullptr, subKeys) : ERROR_SUCCESS;
    });
}

} // namespace Faltrix
