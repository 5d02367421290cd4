// The project's one place for converting between UTF-16 and narrow text.
//
// The whole view is converted, NULs included, and nothing beyond it is read. What the code page cannot represent
// becomes its replacement character. A conversion that the system refuses gives an empty text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Faltrix {

std::wstring ToWide(std::string_view text, UINT codePage);
std::string ToNarrow(std::wstring_view text, UINT codePage);

// Whether the code page holds every character of the text as it is: none would become its replacement character or a
// look-alike.
bool CanRepresent(std::wstring_view text, UINT codePage);

} // namespace Faltrix
