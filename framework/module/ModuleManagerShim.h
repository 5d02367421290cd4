// A module's way to call the host's module manager. Its BaseModule owns it; any thread may call it.
#pragma once

#include "framework/contract/ModuleFunctions.h"

namespace Quenra::internal {

class ModuleManagerShim {
public:
    ModuleManagerShim(void* context, ModuleManagerCallback callback) noexcept : context_(context), callback_(callback)
    {}
    virtual ~ModuleManagerShim() = default;

    // The host always gets 0 for the second value. MODULE_STATUS_INVALID_STATE when it gave no callback.
    virtual uint64_t call(uint64_t first, uint64_t /*second*/, uint64_t third)
    {
        return callback_ ? callback_(context_, first, 0, third) : MODULE_STATUS_INVALID_STATE;
    }

private:
    void* context_;
    ModuleManagerCallback callback_;
};

} // namespace Quenra::internal
