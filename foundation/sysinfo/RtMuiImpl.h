// The binding of QvRtMui.dll behind the functions of RtMui.h. After construction it is only read, until Unload.
#pragma once

#include "foundation/sysinfo/DllWrapperBase.h"
#include "foundation/sysinfo/RtMuiContract.h"

namespace Faltrix {

struct RtMuiDllInterface {
    decltype(&RtMUIGetMappedLocale) getMappedLocale = nullptr;
    decltype(&RtMUILoadLibrary) loadLibrary = nullptr;
    decltype(&RtMUILoadLibraryEx) loadLibraryEx = nullptr;
    decltype(&RtMUILoadLibraryImpl) loadLibraryImpl = nullptr;
    decltype(&RtMUILoadString) loadString = nullptr;
    decltype(&RtMUILoadStringEx) loadStringEx = nullptr;
    decltype(&RtMUIFindResource) findResource = nullptr;
    decltype(&RtMUIFindResourceEx) findResourceEx = nullptr;
    decltype(&RtMUILoadImage) loadImage = nullptr;
    decltype(&RtMUILoadImageEx) loadImageEx = nullptr;
    decltype(&RtMUILoadBitmap) loadBitmap = nullptr;
    decltype(&RtMUILoadBitmapEx) loadBitmapEx = nullptr;
    decltype(&RtMUILoadIcon) loadIcon = nullptr;
    decltype(&RtMUILoadIconEx) loadIconEx = nullptr;
};

class RtMuiImpl : public RtMuiDllInterface, public CDllWrapperBase {
public:
    // An empty path selects the library in the suite's platform folder.
    explicit RtMuiImpl(const wchar_t* path);

    DWORD status() const { return status_; }
    // Whether the entry points may be called.
    bool available() const { return status_ == ERROR_SUCCESS && module(); }

private:
    DWORD Bind(const wchar_t* path);
    DWORD BindInstalled();

    DWORD status_;
};

} // namespace Faltrix
