#include "foundation/sysinfo/RtMui.h"

#include "foundation/sysinfo/RtMuiImpl.h"

#include <array>
#include <string_view>

namespace Faltrix {
namespace {

constexpr LCID kFallbackLocale = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);

std::array<wchar_t, MAX_PATH> chosenPath{};

RtMuiImpl& Library()
{
    static RtMuiImpl library(chosenPath.data());
    return library;
}

// Every resource function comes in three forms: the system's, the library's, and the library's for one language.
template <typename System, typename Plain, typename WithLanguage, typename... Args>
auto LoadLocalised(System system, Plain RtMuiDllInterface::*plain, WithLanguage RtMuiDllInterface::*withLanguage,
                   LANGID language, Args... arguments)
{
    const RtMuiImpl& library = Library();
    if (!library.available())
        return system(arguments...);
    return language ? (library.*withLanguage)(arguments..., language, 0) : (library.*plain)(arguments..., 0);
}

} // namespace

LCID MuiGetMappedLocale()
{
    return IsRtMuiAvailable() ? Library().getMappedLocale() : kFallbackLocale;
}

HMODULE MuiLoadLibrary(const wchar_t* name)
{
    return IsRtMuiAvailable() ? Library().loadLibrary(name, 0) : LoadLibraryW(name);
}

HMODULE MuiLoadLibraryEx(const wchar_t* name, HANDLE file, DWORD flags)
{
    return IsRtMuiAvailable() ? Library().loadLibraryEx(name, file, flags, 0) : LoadLibraryExW(name, file, flags);
}

int MuiLoadString(HINSTANCE module, UINT id, wchar_t* buffer, int size, LANGID language)
{
    return LoadLocalised(LoadStringW, &RtMuiImpl::loadString, &RtMuiImpl::loadStringEx, language, module, id, buffer,
                         size);
}

HRSRC MuiFindResource(HMODULE module, const wchar_t* name, const wchar_t* type, LANGID language)
{
    return LoadLocalised(FindResourceW, &RtMuiImpl::findResource, &RtMuiImpl::findResourceEx, language, module, name,
                         type);
}

HANDLE MuiLoadImage(HINSTANCE module, const wchar_t* name, UINT type, int cx, int cy, UINT flags, LANGID language)
{
    return LoadLocalised(LoadImageW, &RtMuiImpl::loadImage, &RtMuiImpl::loadImageEx, language, module, name, type, cx,
                         cy, flags);
}

HBITMAP MuiLoadBitmap(HINSTANCE module, const wchar_t* name, LANGID language)
{
    return LoadLocalised(LoadBitmapW, &RtMuiImpl::loadBitmap, &RtMuiImpl::loadBitmapEx, language, module, name);
}

HICON MuiLoadIcon(HINSTANCE module, const wchar_t* name, LANGID language)
{
    return LoadLocalised(LoadIconW, &RtMuiImpl::loadIcon, &RtMuiImpl::loadIconEx, language, module, name);
}

bool IsRtMuiAvailable()
{
    return Library().available();
}

void ReleaseRtMui()
{
    Library().Unload();
}

bool SetRtMuiPath(const wchar_t* path)
{
    if (!path || wcslen(path) >= chosenPath.size())
        return false;
    chosenPath = {};
    std::wstring_view(path).copy(chosenPath.data(), chosenPath.size());
    return true;
}

} // namespace Faltrix
