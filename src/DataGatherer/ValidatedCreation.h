// Creates an object of one of the suite's COM servers only when the file that serves its class factory is trusted. Any
// thread that is in a COM apartment may call it.
#pragma once

#include <windows.h>

#include <unknwn.h>

namespace Quillet {

// E_ACCESSDENIED when a file that holds the code of the factory's QueryInterface or of its creation method is refused
// or cannot be told; `outer` is not used then. Without `validate` it is CoCreateInstance.
HRESULT QvCreateInstanceValidated(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out,
                                  BOOL validate) noexcept;

// The address of the object's QueryInterface code; null when the object or its method table cannot be read.
const void* InterfaceCodeAddress(IUnknown* object) noexcept;

// ValidateTrustedFile of the module that holds the address; ERROR_INVALID_PARAMETER when there is none.
DWORD ValidateModuleOfAddress(const void* address) noexcept;

// `path` has room for MAX_PATH characters. ERROR_ACCESS_DENIED when no module holds the address or its name cannot be
// had whole. Other threads may load and free libraries meanwhile.
DWORD GetModuleFileNameOfAddress(const void* address, wchar_t* path) noexcept;

} // namespace Quillet
