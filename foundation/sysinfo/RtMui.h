// Loads localised resources through the suite's QvRtMui.dll, or through plain Win32 when that is not available. The
// first call binds the library. Any thread may call them; a language of 0 leaves the choice to the library.
#pragma once

#include <windows.h>

namespace Faltrix {

// US English without the library.
LCID MuiGetMappedLocale();
HMODULE MuiLoadLibrary(const wchar_t* name);
HMODULE MuiLoadLibraryEx(const wchar_t* name, HANDLE file, DWORD flags);
int MuiLoadString(HINSTANCE module, UINT id, wchar_t* buffer, int size, LANGID language);
HRSRC MuiFindResource(HMODULE module, const wchar_t* name, const wchar_t* type, LANGID language);
HANDLE MuiLoadImage(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags, LANGID language);
HBITMAP MuiLoadBitmap(HINSTANCE module, const wchar_t* name, LANGID language);
HICON MuiLoadIcon(HINSTANCE module, const wchar_t* name, LANGID language);
bool IsRtMuiAvailable();

// Neither may run at the same time as any other function here. After the release they all use plain Win32; the path
// counts only when it is set before the first call.
void ReleaseRtMui();
bool SetRtMuiPath(const wchar_t* path);

} // namespace Faltrix
