// For operations that report a failed allocation as a Win32 error code.
#pragma once

#include <windows.h>

#include <new>

namespace Faltrix {

// The result of `body`, or `code` when it runs out of memory.
template <typename Body>
DWORD OrOutOfMemory(Body body, DWORD code = ERROR_OUTOFMEMORY)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return code;
    }
}

} // namespace Faltrix
