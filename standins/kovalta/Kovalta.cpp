#include "standins/kovalta/Kovalta.h"

#include "foundation/text/Path.h"
#include "standins/machine/Machine.h"
#include "standins/machine/Registry.h"

namespace Standin {

void InstallKovalta(const std::wstring& platformVersion)
{
    // An agent that was ever used stays loaded, and its file cannot be overwritten.
    if (!GetModuleHandleW((Faltrix::WithTrailingBackslash(kAgentFolder) + ValidationAgent::kFileName).c_str()))
        InstallFile(StagedFile(ValidationAgent::kFileName), kAgentFolder);
    SetText(kAgentInstallKey, ValidationAgent::kFolderValue, kAgentFolder);
    SetText(kAgentInstallKey, ValidationAgent::kVersionValue, platformVersion);
}

void SetAgentVerdict(const std::wstring& path, DWORD flags, ValidationAgent::Verdict verdict)
{
    SetValue(kAgentVerdictsKey + std::to_wstring(flags), path,
             {REG_BINARY, std::string(reinterpret_cast<const char*>(&verdict), sizeof(verdict))});
}

} // namespace Standin
