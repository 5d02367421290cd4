/*
 * Connects to the validation agent in the constructor and afterwards passes it file paths to
 * judge. The platform version read at that time selects the request flags and the accepting
 * finding for each later question.
 */
#include "foundation/trust/TrustValidator.h"

#include "foundation/trust/AgentInstallKey.h"
#include "foundation/trust/NotComDll.h"

#include <cstdio>

namespace Faltrix {
namespace {

using namespace ValidationAgent;

constexpr size_t kVersionRoom = 64;

// The agent's platform version 15.7 is 1507. Each number has its own minimum, so 16.0 counts as 15.4.
DWORD ReadPlatformVersion(const AgentInstallKey& key)
{
    // Both stay 0 when the value is missing or unreadable, which selects the old scheme.
    DWORD major = 0;
    DWORD minor = 0;
    if (const auto text = key.ReadText(kVersionValue, kVersionRoom))
        _snwscanf(text->c_str(), text->size(), L"%lu.%lu", &major, &minor);
    return major >= 15 && minor >= 4 ? major * 100 + minor : kLastOldSchemeVersion;
}

} // namespace

TrustValidator::TrustValidator()
{
    const AgentInstallKey key;
    if (!key.Exists())
        return;
    platformVersion_ = ReadPlatformVersion(key);

    void* agent = nullptr;
    if (NotComDllGetInterface(kFileName, kInterfaceName, &agent, nullptr) == ERROR_SUCCESS)
        agent_ = static_cast<QslValidationControl*>(agent);
}

bool TrustValidator::AgentAccepts(const wchar_t* path, std::optional<Verdict>* answer) const
{
    if (!agent_)
        return false;

    const Scheme& scheme = platformVersion_ > kLastOldSchemeVersion ? kNewScheme : kOldScheme;
    // Zeroed, so a verdict that the agent leaves unwritten fails both tests below.
    Verdict verdict{};
    agent_->Validate(path, scheme.requestFlags, &verdict);
    if (answer)
        *answer = verdict;
    // A finding counts only together with the validated status.
    return (verdict.status & kStatusValidated) && (verdict.findings & scheme.acceptedFinding);
}

} // namespace Faltrix
