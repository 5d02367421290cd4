// The process-wide state of the WinHTTP client, for code that can't include <winhttp.h>. Any thread may use it.
#pragma once

#include "suite/http/HttpSessionCache.h"

// Fills the table of WinHttpApi.h from the system folder, unless that is done. Returns a Win32 error code.
DWORD BindWinHttp();
bool IsWinHttpBound() noexcept;

extern HttpSessionCache WinHttpHcache;
