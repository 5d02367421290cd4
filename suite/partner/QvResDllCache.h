// Which resource DLL belongs to which hive. Its owner, a partner customization, uses it on one thread.
#pragma once

#include "suite/registry/QvHive.h"

#include <map>
#include <memory>

// A resource DLL that has been loaded.
class QvResourceModule {
public:
    virtual ~QvResourceModule() = default;
};

class QvResDllCache {
public:
    virtual ~QvResDllCache() = default;

    // A hive keeps the first DLL that it was given.
    HRESULT SetDll(const QvHive& hive, const std::wstring& fileName) noexcept
    {
        try {
            dlls_.try_emplace(hive, Dll{fileName, nullptr});
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // Null for a hive without one.
    const std::wstring* FindDll(const QvHive& hive) const noexcept
    {
        const auto found = dlls_.find(hive);
        return found == dlls_.end() ? nullptr : &found->second.fileName;
    }

private:
    struct Dll {
        std::wstring fileName;
        std::unique_ptr<QvResourceModule> module;
    };

    std::map<QvHive, Dll> dlls_;
};
