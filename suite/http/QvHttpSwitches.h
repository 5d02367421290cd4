// The two process-wide switches of the HTTP clients. Both are off at load. Any thread may read or set them.
#pragma once

#include <windows.h>

// While on, QvHttpSendRequest goes through WinHTTP. Turning it on binds WinHTTP from the system folder; when that
// fails, the switch stays off and the error is returned.
DWORD SetWinHttpSwitch(bool on);
bool IsWinHttpSwitchOn() noexcept;

// While on, both clients refuse an ".asp" page unless IsUrlTrusted accepts its URL.
void SetAspTrustSwitch(bool on) noexcept;
bool IsAspTrustSwitchOn() noexcept;
