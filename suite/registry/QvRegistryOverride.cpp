#include "suite/registry/QvRegistryOverride.h"

#include "foundation/logging/Log.h"
#include "suite/registry/SecureRegistry.h"

#include <algorithm>
#include <optional>

namespace {

constexpr wchar_t kLogSource[] = L"QvRegistryOverride";

} // namespace

HRESULT QvRegistryOverride::AddHive(std::wstring_view path, DWORD priority) noexcept
{
    try {
        const auto place = std::ranges::upper_bound(entries_, priority, {}, &HiveEntry::priority);
        entries_.insert(place, {QvHive(path), priority});
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, L"QvRegistryOverride::AddHive", L"Caught exception trying to add hive to hive list");
        return E_FAIL;
    }
    return S_OK;
}

void QvRegistryOverride::RemoveHives() noexcept
{
    openKeys_.clear();
    entries_.clear();
}

HRESULT QvRegistryOverride::OpenKey(const std::wstring& subKey)
{
    openKeys_.clear();
    const QvRegistryPath below(subKey);
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        const QvRegistryPath path = entry->hive.path() + below;
        Faltrix::UniqueKey key;
        if (RegOpenKeyExW(entry->hive.root(), path.text().c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS)
            openKeys_.try_emplace(entry->hive, std::move(key));
    }

    if (openKeys_.empty()) {
        LOG(LOG_NORMAL, L"QvRegistryOverride::OpenKey", L"Couldn't open key '%s' in any hives", subKey);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT QvRegistryOverride::ReadValue(const wchar_t* valueName, DWORD* type, void* data, DWORD* size) const noexcept
{
    constexpr wchar_t kFunction[] = L"QvRegistryOverride::ReadValue";
    if (openKeys_.empty())
        return E_HANDLE;

    const DWORD capacity = size ? *size : 0;
    std::optional<DWORD> lastError;
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        const auto key = openKeys_.find(entry->hive);
        if (!entry->active || key == openKeys_.end())
            continue;

        // A value that did not fit has left its own size here, which the next hive must not take for the buffer's.
        if (size)
            *size = capacity;
        lastError = SecureRegReadValue(key->second.get(), nullptr, valueName, type, data, size, kSecureRegPlain);
        if (*lastError == ERROR_SUCCESS)
            return S_OK;
    }

    if (lastError)
        LOG(LOG_NORMAL, kFunction, L"Failed to read value '%s' from hive (%ld)", valueName, *lastError);
    else
        LOG(LOG_ERROR, kFunction, L"Couldn't find an active hive");
    return E_FAIL;
}
