// A built module DLL, loaded and initialised on a DirectBus of its own. A failure throws std::runtime_error.
#pragma once

#include "bench/DirectBus.h"
#include "bench/Suite.h"
#include "bench/Timing.h"
#include "standins/host/HostedModule.h"

namespace Bench {

class DirectModule : public DirectBus {
public:
    explicit DirectModule(const std::wstring& name) : library_(BuiltModule(name)), module_(library_, name)
    {
        Require(module_.create() == MODULE_STATUS_SUCCESS &&
                    module_.initialize(static_cast<DirectBus*>(this), &kFunctions) == MODULE_STATUS_SUCCESS,
                "A module could not be initialised.");
    }

private:
    // The settings-manager client always opens a connection of its own.
    Standin::BusLibrary busLibrary_;
    Standin::ModuleLibrary library_;
    Standin::HostedModule module_;
};

} // namespace Bench
