// How the demo gives up: with a whole sentence for the user.
#pragma once

#include "foundation/text/Convert.h"

#include <stdexcept>

namespace Demo {

struct Failure : std::runtime_error {
    using runtime_error::runtime_error;
};

inline void Require(bool condition, const std::wstring& complaint)
{
    if (!condition)
        throw Failure(Faltrix::ToNarrow(complaint, CP_UTF8));
}

} // namespace Demo
