// A module's registry of shared instances, by interface type and name. It keeps them alive as long as the module.
// It has no lock: it is written only on the host thread that creates or initialises the module.
#pragma once

#include "framework/IOCFactory.h"

#include <map>

namespace Faltrix {

inline constexpr wchar_t kUnnamedRegistration[] = L"Unnamed registration";

class IOCContainer {
public:
    virtual ~IOCContainer() = default;

    // Replaces an earlier registration of the type under that name.
    template <typename T>
    void registerInstance(const std::wstring& name, std::shared_ptr<T> instance)
    {
        auto factory = std::make_shared<IOCInstanceReturningFactory<T>>(name, std::move(instance));
        factories_[typeid(T).hash_code()][name] = std::move(factory);
    }

    template <typename T>
    bool isRegistered(const std::wstring& name) const
    {
        return findFactory<T>(name) != nullptr;
    }

    template <typename T>
    void unregister(const std::wstring& name)
    {
        if (const auto ofType = factories_.find(typeid(T).hash_code()); ofType != factories_.end())
            ofType->second.erase(name);
    }

    // Empty when nothing is registered.
    template <typename T>
    std::shared_ptr<IOCFactoryInterface> findFactory(const std::wstring& name) const
    {
        const auto ofType = factories_.find(typeid(T).hash_code());
        if (ofType == factories_.end())
            return nullptr;
        const auto named = ofType->second.find(name);
        return named == ofType->second.end() ? nullptr : named->second;
    }

private:
    std::map<size_t, std::map<std::wstring, std::shared_ptr<IOCFactoryInterface>>> factories_;
};

} // namespace Faltrix
