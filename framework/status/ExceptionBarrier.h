// The catch-all around code whose caller cannot take an exception: the host, the bus library, a thread, a destructor.
#pragma once

#include "framework/contract/StatusCodes.h"

#include <type_traits>

namespace Quenra {

// The body's status, or MODULE_STATUS_SUCCESS for a body that returns nothing. Any exception becomes
// MODULE_STATUS_UNKNOWN_EXCEPTION and is not logged.
template <typename Body>
MODULE_STATUS exceptionBarrier(Body&& body) noexcept
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Body&>>) {
            body();
            return MODULE_STATUS_SUCCESS;
        } else {
            return body();
        }
    } catch (...) {
        return MODULE_STATUS_UNKNOWN_EXCEPTION;
    }
}

} // namespace Quenra
