#include "suite/http/QvHttpSwitches.h"

#include "suite/http/winhttp/WinHttpBinding.h"

#include <atomic>

namespace {

std::atomic<BOOL> winHttpSwitch = FALSE;
std::atomic<BOOL> aspTrustSwitch = FALSE;

} // namespace

DWORD SetWinHttpSwitch(bool on)
{
    if (const DWORD error = on ? BindWinHttp() : ERROR_SUCCESS)
        return error;
    winHttpSwitch = on;
    return ERROR_SUCCESS;
}

bool IsWinHttpSwitchOn() noexcept
{
    return winHttpSwitch;
}

void SetAspTrustSwitch(bool on) noexcept
{
    aspTrustSwitch = on;
}

bool IsAspTrustSwitchOn() noexcept
{
    return aspTrustSwitch;
}
