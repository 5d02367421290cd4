// Opens a registry key to all users for reading. Any thread may call it.
#pragma once

#include <windows.h>

namespace Faltrix {

// What becomes of the subkeys that exist already; later ones inherit the grant.
enum class SubKeyAccess {
    Unchanged,
    SameAsKey, // each gets the key's new access list in place of its own
    Granted,   // each keeps its own list, with the grant added
};

// Returns a Win32 error code. A subkey that cannot be opened is passed over; any other failure, of listing the subkeys
// too, ends the walk.
DWORD GrantEveryoneReadAccess(HKEY key, SubKeyAccess subKeys);

} // namespace Faltrix
