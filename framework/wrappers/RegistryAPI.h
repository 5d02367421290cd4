// Reads plain values under HKEY_LOCAL_MACHINE. Users share one, and may be given another. It has no state, so any
// thread may call it.
#pragma once

#include "framework/status/ModuleStatus.h"

#include <windows.h>

#include <string>

namespace Quenra {

class RegistryAPI {
public:
    virtual ~RegistryAPI() = default;

    // Every failure, a text that does not fit MAX_PATH included, is MODULE_STATUS_UNSUCCESSFUL and leaves `value`
    // alone.
    virtual MODULE_STATUS readString(const std::wstring& keyPath, const std::wstring& valueName, std::wstring& value);
    virtual MODULE_STATUS readDword(const std::wstring& keyPath, const std::wstring& valueName, DWORD& value);
};

} // namespace Quenra
