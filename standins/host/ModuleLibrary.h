// A module DLL, loaded for as long as the object lives. It must outlive the modules that are made from it.
#pragma once

#include "foundation/win/Handles.h"
#include "framework/contract/ModuleFunctions.h"

#include <string>

namespace Standin {

class ModuleLibrary {
public:
    // Throws std::runtime_error when the file cannot be loaded or is no module.
    explicit ModuleLibrary(const std::wstring& path);

    const ModuleFunctions& functions() const { return *functions_; }
    HMODULE handle() const { return module_.get(); }

private:
    Faltrix::UniqueModule module_;
    const ModuleFunctions* functions_;
};

} // namespace Standin
