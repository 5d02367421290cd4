// The bytes that a function of the certificate and message API hands out the usual way: called once with no buffer for
// the size, then again to fill a buffer of that size. Any thread may read them.
#pragma once

#include <windows.h>

#include <vector>

namespace Faltrix {

// `read(buffer, &size)` is the function's call. Empty when either call fails or there is nothing to read. The buffer
// is handed on, never copied, so a decoded structure's pointers into it stay good.
template <typename Reader>
std::vector<BYTE> ReadCryptBytes(Reader read)
{
    DWORD size = 0;
    if (!read(nullptr, &size) || size == 0)
        return {};
    std::vector<BYTE> bytes(size);
    if (!read(bytes.data(), &size))
        return {};
    bytes.resize(size);
    return bytes;
}

} // namespace Faltrix
