/*
 * Checks what createModuleWithSettings returns and writes when it has no place for the result or
 * the module's constructor throws.
 */
#include "framework/settings/ModuleWithSettings.h"
#include "framework/module/BaseModule.h"

#include <gtest/gtest.h>

using namespace Quenra;

namespace {

struct ModuleWithoutMemory : BaseModule {
    explicit ModuleWithoutMemory(const std::shared_ptr<Faltrix::IOCContainer>&) { throw std::bad_alloc(); }
    MODULE_STATUS initialize() override { return MODULE_STATUS_SUCCESS; }
};

TEST(ModuleWithSettings, HandsOutNullWhenTheModuleCannotBeMade)
{
    EXPECT_EQ(createModuleWithSettings<ModuleWithoutMemory>(nullptr), MODULE_STATUS_INVALID_PARAMETER);

    // Starts as a non-null address that is never used, so the null found afterwards must have been
    // written by the failed call.
    auto* module = reinterpret_cast<Module*>(this);
    EXPECT_EQ(createModuleWithSettings<ModuleWithoutMemory>(&module), MODULE_STATUS_UNSUCCESSFUL);
    EXPECT_EQ(module, nullptr);
}

} // namespace
