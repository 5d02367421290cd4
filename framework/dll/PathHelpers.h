// Expands path macros such as $(App.Folder), $(Hubwerk.InstallDir) and $(FOLDERID_ProgramData). One thread uses each.
#pragma once

#include "foundation/sysinfo/OSInfoProxy.h"
#include "framework/wrappers/RegistryAPI.h"
#include "framework/wrappers/ShlObjAPI.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quenra {

class PathHelpers {
public:
    using OSInfo = Faltrix::internal::OSInfoProxy<Faltrix::WinOSVersionAPI>;

    explicit PathHelpers(std::shared_ptr<ShlObjAPI> shell = {}, std::shared_ptr<OSInfo> osInfo = {},
                         std::shared_ptr<RegistryAPI> registry = {});
    virtual ~PathHelpers() = default;

    // Always true: a macro that is unknown or has no value stays as it is. Values are not expanded again.
    virtual bool expand(std::wstring& text);

private:
    // Empty when there is none.
    std::wstring valueOf(std::wstring_view macro) const;
    std::wstring platformName() const;
    std::wstring installFolder() const;

    std::shared_ptr<ShlObjAPI> shell_;
    std::shared_ptr<OSInfo> osInfo_;
    std::shared_ptr<RegistryAPI> registry_;
};

} // namespace Quenra
