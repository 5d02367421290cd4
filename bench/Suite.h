// The names by which the measurements reach the modules and set the machine up for them.
#pragma once

#include "standins/installation/InstalledSuite.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"
#include "suite/messages/SuiteMessages.h"
#include "suite/registry/SuiteKeys.h"

namespace Bench {

using namespace SuiteMessages;

inline std::wstring BuiltModule(const std::wstring& name)
{
    return Standin::BuiltFile(L"bin\\" + name + L".dll");
}

// Torvik then looks the culture up only when it is asked to.
inline void DisableWorker()
{
    Standin::SetNumber(SuiteKeys::kSettings, L"DisableCultureLookup", 1);
}

// Torvik asks the service only while no answer is recorded.
inline void ForgetLookUp()
{
    Standin::DeleteValue(SuiteKeys::kProduct, L"culture_lookup");
}

} // namespace Bench
