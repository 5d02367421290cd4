// Asks about the rights of the process, not of the calling thread. Any thread may.
#pragma once

// Whether the group BUILTIN\Administrators is in the process token and enabled. Any failure gives false.
bool IsUserAdmin();
