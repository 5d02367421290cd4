// Rewrites the copies of the culture that the suite and its sibling products keep in their own registry keys. Any
// thread may call; two changes that run at once are not ordered.
#pragma once

#include "Selmar/CultureRecord.h"

namespace Quenra {

// Empty values of the record are left out, and so is its SKU, and so is a value that the store would not give back
// whole. A failure is only logged: the result is always true.
bool updateCultureSettings(const CultureRecord& record);

// Whether the value under HKEY_LOCAL_MACHINE could be read, whatever its type, and now holds the text.
bool updateRegIfExists(const wchar_t* key, const wchar_t* name, const std::wstring& text);

} // namespace Quenra
