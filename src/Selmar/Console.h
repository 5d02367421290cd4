// The module's diagnostics, which go to the host's standard output and not to the logger. Any thread may print.
#pragma once

#include "foundation/text/Format.h"

#include <new>

namespace Quenra {
namespace internal {

void writeLine(std::wstring text);

} // namespace internal

// The line leaves in one unbuffered write, so that the lines of two threads do not mix. One that there is no memory for
// is dropped: a diagnostic must not stop a culture change half-way. The arguments come from messages and the registry,
// so their control characters are printed as escapes: none of them can start a line of its own.
template <typename... Args>
void printLine(Faltrix::FormatFor<Args...> format, const Args&... arguments) noexcept
try {
    internal::writeLine(Faltrix::FormatEscaped(format, arguments...));
} catch (const std::bad_alloc&) {
}

} // namespace Quenra
