// For tests that replace entries of the WinHTTP table. HttpFixture puts the real ones back.
#pragma once

#include "suite/http/winhttp/WinHttpApi.h"

namespace Testing {

const WinHttpApi& RealWinHttp();

// The whole body of a replacement that fails.
inline BOOL FailWith(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace Testing
