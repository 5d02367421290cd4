// Keeps the thread's last error across a scope that makes system calls of its own.
#pragma once

#include <windows.h>

namespace Faltrix {

class LastErrorKeeper {
public:
    LastErrorKeeper() noexcept = default;
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;
    ~LastErrorKeeper() { SetLastError(error_); }

private:
    DWORD error_ = GetLastError();
};

} // namespace Faltrix
