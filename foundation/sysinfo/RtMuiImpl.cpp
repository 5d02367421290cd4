#include "foundation/sysinfo/RtMuiImpl.h"

#include "foundation/text/Text.h"
#include "foundation/win/Module.h"

#include <array>

namespace Faltrix {

RtMuiImpl::RtMuiImpl(const wchar_t* path) : status_(IsNullOrEmpty(path) ? BindInstalled() : Bind(path)) {}

DWORD RtMuiImpl::BindInstalled()
{
    std::array<wchar_t, MAX_PATH> folder;
    const DWORD length = GetEnvironmentVariableW(L"CommonProgramFiles", folder.data(), MAX_PATH);
    if (length == 0)
        return ERROR_ENVVAR_NOT_FOUND;
    if (length >= MAX_PATH)
        return ERROR_INSUFFICIENT_BUFFER;
    return Bind((std::wstring(folder.data(), length) + L"\\Velcor\\Platform\\QvRtMui.dll").c_str());
}

DWORD RtMuiImpl::Bind(const wchar_t* path)
{
    if (const DWORD error = Load(path))
        return error;

    const auto bind = [this](const char* name, auto& function) { return BindExport(module(), name, function); };
    const bool complete = bind("RtMUIGetMappedLocale", getMappedLocale) && bind("RtMUILoadLibrary", loadLibrary) &&
                          bind("RtMUILoadLibraryEx", loadLibraryEx) && bind("RtMUILoadLibraryImpl", loadLibraryImpl) &&
                          bind("RtMUILoadString", loadString) && bind("RtMUILoadStringEx", loadStringEx) &&
                          bind("RtMUIFindResource", findResource) && bind("RtMUIFindResourceEx", findResourceEx) &&
                          bind("RtMUILoadImage", loadImage) && bind("RtMUILoadImageEx", loadImageEx) &&
                          bind("RtMUILoadBitmap", loadBitmap) && bind("RtMUILoadBitmapEx", loadBitmapEx) &&
                          bind("RtMUILoadIcon", loadIcon) && bind("RtMUILoadIconEx", loadIconEx);
    return complete ? ERROR_SUCCESS : ERROR_PROC_NOT_FOUND;
}

} // namespace Faltrix
