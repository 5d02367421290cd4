// A thread that its owner joins. It takes the place of std::thread, whose library never gives back what it takes when a
// DLL is unloaded. One thread at a time uses the object.
#pragma once

#include "foundation/win/Handles.h"

#include <process.h>

#include <cerrno>
#include <system_error>

namespace Faltrix {

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { join(); }

    // Runs a member function of the owner. Throws std::system_error when the thread cannot be made.
    template <auto kBody, typename Owner>
    void start(Owner& owner)
    {
        static_assert(std::is_nothrow_invocable_v<decltype(kBody), Owner&>);
        const auto run = [](void* context) noexcept {
            (static_cast<Owner*>(context)->*kBody)();
            return 0u;
        };

        join();
        handle_.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, run, &owner, 0, nullptr)));
        if (!handle_)
            throw std::system_error(errno, std::generic_category());
    }

    bool joinable() const noexcept { return static_cast<bool>(handle_); }

    // Returns at once when there is no thread.
    void join() noexcept
    {
        if (handle_)
            WaitForSingleObject(handle_.get(), INFINITE);
        handle_.reset();
    }

private:
    UniqueHandle handle_;
};

} // namespace Faltrix
