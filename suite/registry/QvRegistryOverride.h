// Reads a setting from the hive of the highest priority that has it. Add the hives, call OpenKey, then read. An object
// belongs to one thread.
#pragma once

#include "foundation/win/Handles.h"
#include "suite/registry/QvHive.h"

#include <map>
#include <vector>

class QvRegistryOverride {
public:
    virtual ~QvRegistryOverride() = default;

    // `path` lies under HKEY_LOCAL_MACHINE. Among hives of one priority, the one added last is asked first.
    HRESULT AddHive(std::wstring_view path, DWORD priority) noexcept;
    void RemoveHives() noexcept;

    // Opens the subkey in every hive that has it, in place of the keys opened before. E_FAIL when none has.
    HRESULT OpenKey(const std::wstring& subKey);

    // The out arguments are those of SecureRegReadValue. E_HANDLE without an open key, E_FAIL without a value.
    HRESULT ReadValue(const wchar_t* valueName, DWORD* type, void* data, DWORD* size) const noexcept;

private:
    struct HiveEntry {
        QvHive hive;
        DWORD priority;
        bool active = true;
    };

    // By ascending priority.
    std::vector<HiveEntry> entries_;
    std::map<QvHive, Faltrix::UniqueKey> openKeys_;
};
