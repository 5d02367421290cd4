// The exports of QvRtMui.dll, the suite's resource-localisation library. The last argument of each is reserved and 0.
#pragma once

#include <windows.h>

extern "C" {
LCID WINAPI RtMUIGetMappedLocale();
HMODULE WINAPI RtMUILoadLibrary(LPCWSTR name, DWORD_PTR reserved);
HMODULE WINAPI RtMUILoadLibraryEx(LPCWSTR name, HANDLE file, DWORD flags, DWORD_PTR reserved);
// Must be exported, but is the library's own business: nothing here calls it.
void WINAPI RtMUILoadLibraryImpl();
int WINAPI RtMUILoadString(HINSTANCE module, UINT id, LPWSTR buffer, int size, DWORD_PTR reserved);
int WINAPI RtMUILoadStringEx(HINSTANCE module, UINT id, LPWSTR buffer, int size, LANGID language, DWORD_PTR reserved);
HRSRC WINAPI RtMUIFindResource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD_PTR reserved);
HRSRC WINAPI RtMUIFindResourceEx(HMODULE module, LPCWSTR name, LPCWSTR type, LANGID language, DWORD_PTR reserved);
HANDLE WINAPI RtMUILoadImage(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags, DWORD_PTR reserved);
HANDLE WINAPI RtMUILoadImageEx(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags, LANGID language,
                               DWORD_PTR reserved);
HBITMAP WINAPI RtMUILoadBitmap(HINSTANCE module, LPCWSTR name, DWORD_PTR reserved);
HBITMAP WINAPI RtMUILoadBitmapEx(HINSTANCE module, LPCWSTR name, LANGID language, DWORD_PTR reserved);
HICON WINAPI RtMUILoadIcon(HINSTANCE module, LPCWSTR name, DWORD_PTR reserved);
HICON WINAPI RtMUILoadIconEx(HINSTANCE module, LPCWSTR name, LANGID language, DWORD_PTR reserved);
}
