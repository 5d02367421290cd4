// For constructors whose collaborators may be left out.
#pragma once

#include <memory>

namespace Faltrix {

// The given object, or a new `Default` when none is given.
template <typename T, typename Default = T>
std::shared_ptr<T> OrDefault(std::shared_ptr<T> given)
{
    if (!given)
        given = std::make_shared<Default>();
    return given;
}

} // namespace Faltrix
