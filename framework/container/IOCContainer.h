// A module's registry of shared instances, by interface type and name. It keeps them alive as long as the module.
// It has no lock: it is written only on the host thread that creates or initialises the module.
#pragma once

#include "framework/container/IOCFactory.h"

#include <map>
#include <string_view>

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
    std::shared_ptr<IOCFactoryInterface> findFactory(std::wstring_view name) const
    {
        const auto ofType = factories_.find(typeid(T).hash_code());
        if (ofType == factories_.end())
            return nullptr;
        const auto named = ofType->second.find(name);
        return named == ofType->second.end() ? nullptr : named->second;
    }

    // The instance, or empty when nothing is registered. It allocates nothing, so a module's end may use it.
    template <typename T>
    std::shared_ptr<T> resolve(std::wstring_view name) const noexcept
    {
        const auto factory = std::dynamic_pointer_cast<IOCBaseFactory<T>>(findFactory<T>(name));
        return factory ? factory->getInstance() : nullptr;
    }

private:
    // Names compare with any text, so that a look-up needs no copy of the name.
    std::map<size_t, std::map<std::wstring, std::shared_ptr<IOCFactoryInterface>, std::less<>>> factories_;
};

} // namespace Faltrix
