// How objects of the suite's COM servers are created: their class objects answer an interface of the suite's own in
// place of IClassFactory. Any thread that is in a COM apartment may call these.
#pragma once

#include "foundation/win/Com.h"

// The two identifiers stand for the same method table. A server answers at least one of them.
inline constexpr IID IID_ISuiteClassFactory = {
    0xFD542581, 0x722E, 0x45BE, {0xBE, 0xD4, 0x62, 0xA1, 0xBE, 0x46, 0xAF, 0x03}};
inline constexpr IID IID_ISuiteClassFactory2 = {
    0x6058502E, 0x6069, 0x43F4, {0xB7, 0x33, 0x12, 0x86, 0x49, 0xA2, 0x0B, 0xD5}};

struct ISuiteClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(REFIID iid, void** out) = 0;
};

namespace Faltrix {

// Asks the server for its factory under the first identifier, then under the second. When both fail, the result is
// that of the second request.
HRESULT GetSuiteClassFactory(REFCLSID clsid, DWORD context, ComPtr<ISuiteClassFactory>& factory) noexcept;

// CoCreateInstance for a server of the suite, without a check of the server's file. `outer` is ignored.
HRESULT QvCreateInstanceNoAuth(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) noexcept;

} // namespace Faltrix
