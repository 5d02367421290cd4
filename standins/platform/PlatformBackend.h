// What joins the two halves of the platform's stand-in. The COM servers in TaviPlatform.dll keep nothing themselves:
// they pass each call on to the backend that the program has attached.
#pragma once

#include <windows.h>

#include <oleauto.h>

namespace Standin {

// Called on the threads that call the servers.
struct PlatformBackend {
    virtual HRESULT store(BSTR recordId, BSTR json, short flag) noexcept = 0;
    virtual HRESULT lookUp(BSTR recordId, BSTR name, BSTR* value) noexcept = 0;
};

// The DLL's export. Null detaches the backend.
using AttachBackendFunction = void(PlatformBackend* backend);
inline constexpr char kAttachBackendExport[] = "AttachBackend";

} // namespace Standin
