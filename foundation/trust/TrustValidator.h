// The connection to the validation agent. Each of our DLLs makes one on its first check and keeps it. It does not
// change after construction, so any thread may ask it.
#pragma once

#include "foundation/trust/ValidationAgent.h"

#include <optional>

namespace Faltrix {

class TrustValidator {
public:
    // Loads the agent when the machine has one.
    TrustValidator();

    // An agent that is absent refuses. `answer`, when given, receives the agent's verdict, and stays empty without one.
    bool AgentAccepts(const wchar_t* path, std::optional<ValidationAgent::Verdict>* answer = nullptr) const;

private:
    DWORD platformVersion_ = 0;
    QslValidationControl* agent_ = nullptr;
};

} // namespace Faltrix
