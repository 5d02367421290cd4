// Registry data that is stored as narrow text or scrambled, while callers see UTF-16. The scrambling key wrapper and
// the suite's secure store both stand on this, and differ in the code page of their string data.
//
// The functions keep no state and return Win32 error codes; they throw only std::bad_alloc. Stored data is never read
// past its length, whether or not it ends in a NUL. Sizes follow the registry's own rules: on entry the room in the
// buffer, on return what is needed, terminators included; a null buffer asks for the size; too little room is
// ERROR_MORE_DATA.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace Faltrix {

// Both zero-fill the buffer's room before they write to it.
DWORD WideToAnsi(UINT codePage, const wchar_t* wide, char* buffer, DWORD* bytes);
DWORD AnsiToWide(UINT codePage, std::string_view narrow, wchar_t* buffer, DWORD* characters);

// The same for lists of strings that end with an empty one. A buffer that is too small is left zero-filled.
std::string WideMultiToAnsi(UINT codePage, const wchar_t* wideList);
DWORD AnsiMultiToWide(UINT codePage, std::string_view narrowList, wchar_t* buffer, DWORD* bytes);

// A caller's data as it is stored: REG_SZ and REG_MULTI_SZ converted up to their terminators, other types as they are.
std::string ToStoredData(UINT codePage, DWORD type, const void* data, DWORD bytes);

// The other way round, into the caller's buffer.
DWORD FromStoredData(UINT codePage, DWORD type, std::string_view stored, void* data, DWORD* bytes);

// A whole value as RegQueryValueExA gives it; one query, unless the value is large. Here and below the name is
// converted with the thread's ANSI code page, and null names the default value.
DWORD QueryNarrowValue(HKEY key, const wchar_t* name, DWORD& type, std::string& stored);
DWORD SetNarrowValue(HKEY key, const wchar_t* name, DWORD type, std::string_view stored);

// A value that is not a sound scrambled blob is ERROR_INVALID_DATA.
DWORD QueryScrambledValue(HKEY key, const wchar_t* name, UINT codePage, DWORD* type, void* data, DWORD* bytes);
DWORD SetScrambledValue(HKEY key, const wchar_t* name, UINT codePage, DWORD type, const void* data, DWORD bytes);

} // namespace Faltrix
