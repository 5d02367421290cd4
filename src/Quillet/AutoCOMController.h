// Keeps the calling thread in a COM apartment for the scope: the multithreaded one, unless the thread already lives in
// a single-threaded one. The thread is the host's, so it is left as it was found.
#pragma once

#include "foundation/win/Com.h"

#include <optional>

namespace Quillet {

class AutoCOMController {
public:
    AutoCOMController() noexcept;

    bool IsInitialized() const noexcept;

private:
    std::optional<Faltrix::ComInitScope> apartment_;
};

} // namespace Quillet
