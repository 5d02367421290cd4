// Reads the registry key that the validation agent's installer leaves. An object lives for one look-up on one thread.
#pragma once

#include "foundation/win/Handles.h"

#include <optional>
#include <string>

namespace Faltrix {

class AgentInstallKey {
public:
    AgentInstallKey() noexcept;

    bool Exists() const noexcept { return static_cast<bool>(key_); }

    // Nothing when the value is missing, is no REG_SZ, or needs more than `room` characters with its NUL.
    std::optional<std::wstring> ReadText(const wchar_t* name, size_t room) const;

private:
    UniqueKey key_;
};

} // namespace Faltrix
