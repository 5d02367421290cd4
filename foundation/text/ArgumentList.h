// Ends a variadic function's argument list on every path: declare one, then va_start(arguments.list, format).
#pragma once

#include <cstdarg>

namespace Faltrix {

struct ArgumentList {
    ArgumentList() = default;
    ArgumentList(const ArgumentList&) = delete;
    ArgumentList& operator=(const ArgumentList&) = delete;
    ~ArgumentList() { va_end(list); }

    va_list list;
};

} // namespace Faltrix
