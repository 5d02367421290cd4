// The one template behind every owning type of the project.
#pragma once

#include "foundation/win/LastError.h"

#include <utility>

namespace Faltrix {

// Sole owner of a handle or pointer that `Close` gives back. Null means "nothing held".
template <typename Resource, auto Close>
class UniqueResource {
public:
    UniqueResource() = default;
    explicit UniqueResource(Resource resource) noexcept : resource_(resource) {}
    UniqueResource(UniqueResource&& other) noexcept : resource_(other.release()) {}
    ~UniqueResource() { reset(); }

    UniqueResource& operator=(UniqueResource&& other) noexcept
    {
        reset(other.release());
        return *this;
    }

    explicit operator bool() const noexcept { return resource_ != Resource{}; }
    Resource get() const noexcept { return resource_; }
    Resource operator->() const noexcept { return resource_; }
    [[nodiscard]] Resource release() noexcept { return std::exchange(resource_, Resource{}); }

    void reset(Resource resource = Resource{}) noexcept
    {
        // A close between a failed call and the reading of its error must not change that error.
        if (const Resource old = std::exchange(resource_, resource); old != Resource{}) {
            const LastErrorKeeper keepLastError;
            Close(old);
        }
    }

    // For an out parameter; what was held is closed first.
    Resource* put() noexcept
    {
        reset();
        return &resource_;
    }

private:
    Resource resource_{};
};

} // namespace Faltrix
