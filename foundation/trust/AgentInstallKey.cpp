#include "foundation/trust/AgentInstallKey.h"

#include "foundation/text/Text.h"
#include "foundation/trust/ValidationAgent.h"

#include <versionhelpers.h>

namespace Faltrix {

AgentInstallKey::AgentInstallKey() noexcept
{
    // Version 5.0 of Windows rejects the flag that picks a view.
    const REGSAM access = IsWindowsXPOrGreater() ? KEY_READ | KEY_WOW64_32KEY : KEY_READ;
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, ValidationAgent::kInstallKey, 0, access, key_.put());
}

std::optional<std::wstring> AgentInstallKey::ReadText(const wchar_t* name, size_t room) const
{
    std::wstring text(room, L'\0');
    auto size = static_cast<DWORD>(room * sizeof(wchar_t));
    if (!key_ || RegGetValueW(key_.get(), nullptr, name, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    text.resize(UpToNul(text).size());
    return text;
}

} // namespace Faltrix
