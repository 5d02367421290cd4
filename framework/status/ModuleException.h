// What the framework's constructors throw. It never leaves the DLL: see ExceptionBarrier.h.
#pragma once

#include <stdexcept>

namespace Quenra {

class ModuleException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace Quenra
