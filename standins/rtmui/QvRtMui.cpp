#include "foundation/sysinfo/RtMuiContract.h"
#include "standins/rtmui/ResourceLibrary.h"

#include <cstdio>

#define EXPORT extern "C" __declspec(dllexport)

namespace {

long g_users = 0;

template <typename Handle>
Handle Answer(UINT_PTR language = Standin::kNeutralResource)
{
    return reinterpret_cast<Handle>(language);
}

} // namespace

EXPORT void WINAPI DllAddRef()
{
    InterlockedIncrement(&g_users);
}

EXPORT void WINAPI DllRelease()
{
    InterlockedDecrement(&g_users);
}

EXPORT long WINAPI StandinUserCount()
{
    return g_users;
}

EXPORT LCID WINAPI RtMUIGetMappedLocale()
{
    return Standin::kMappedLocale;
}

EXPORT HMODULE WINAPI RtMUILoadLibrary(LPCWSTR, DWORD_PTR)
{
    return Answer<HMODULE>();
}

EXPORT HMODULE WINAPI RtMUILoadLibraryEx(LPCWSTR, HANDLE, DWORD flags, DWORD_PTR)
{
    return Answer<HMODULE>(flags);
}

EXPORT void WINAPI RtMUILoadLibraryImpl() {}

EXPORT int WINAPI RtMUILoadString(HINSTANCE, UINT id, LPWSTR buffer, int size, DWORD_PTR)
{
    return _snwprintf(buffer, size, L"string %u", id);
}

EXPORT int WINAPI RtMUILoadStringEx(HINSTANCE, UINT id, LPWSTR buffer, int size, LANGID language, DWORD_PTR)
{
    return _snwprintf(buffer, size, L"string %u in %u", id, language);
}

EXPORT HRSRC WINAPI RtMUIFindResource(HMODULE, LPCWSTR, LPCWSTR, DWORD_PTR)
{
    return Answer<HRSRC>();
}

EXPORT HRSRC WINAPI RtMUIFindResourceEx(HMODULE, LPCWSTR, LPCWSTR, LANGID language, DWORD_PTR)
{
    return Answer<HRSRC>(language);
}

EXPORT HANDLE WINAPI RtMUILoadImage(HINSTANCE, LPCWSTR, UINT, int, int, UINT, DWORD_PTR)
{
    return Answer<HANDLE>();
}

EXPORT HANDLE WINAPI RtMUILoadImageEx(HINSTANCE, LPCWSTR, UINT, int, int, UINT, LANGID language, DWORD_PTR)
{
    return Answer<HANDLE>(language);
}

EXPORT HBITMAP WINAPI RtMUILoadBitmap(HINSTANCE, LPCWSTR, DWORD_PTR)
{
    return Answer<HBITMAP>();
}

EXPORT HBITMAP WINAPI RtMUILoadBitmapEx(HINSTANCE, LPCWSTR, LANGID language, DWORD_PTR)
{
    return Answer<HBITMAP>(language);
}

EXPORT HICON WINAPI RtMUILoadIcon(HINSTANCE, LPCWSTR, DWORD_PTR)
{
    return Answer<HICON>();
}

#ifndef WITHOUT_LOAD_ICON_EX

EXPORT HICON WINAPI RtMUILoadIconEx(HINSTANCE, LPCWSTR, LANGID language, DWORD_PTR)
{
    return Answer<HICON>(language);
}
#endif
