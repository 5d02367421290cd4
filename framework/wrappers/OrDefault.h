// For constructors whose platform objects may be left out.
#pragma once

#include <memory>

namespace Quenra {

// The given object, or a new `Default` when none is given.
template <typename T, typename Default = T>
std::shared_ptr<T> orDefault(std::shared_ptr<T> given)
{
    if (!given)
        given = std::make_shared<Default>();
    return given;
}

} // namespace Quenra
