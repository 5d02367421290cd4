/*
 * Creates objects through the suite's own factory interface, which is fetched under either of its
 * two identifiers.
 */
#include "foundation/trust/SuiteClassFactory.h"

namespace Faltrix {

HRESULT GetSuiteClassFactory(REFCLSID clsid, DWORD context, ComPtr<ISuiteClassFactory>& factory) noexcept
{
    // Releases whatever `factory` holds before each request, so the second attempt starts from an
    // empty pointer.
    const auto request = [&](REFIID iid) {
        return CoGetClassObject(clsid, context, nullptr, iid,
                                reinterpret_cast<void**>(factory.ReleaseAndGetAddressOf()));
    };
    const HRESULT result = request(IID_ISuiteClassFactory);
    return SUCCEEDED(result) ? result : request(IID_ISuiteClassFactory2);
}

HRESULT QvCreateInstanceNoAuth(REFCLSID clsid, IUnknown*, DWORD context, REFIID iid, void** out) noexcept
{
    if (!out)
        return E_POINTER;
    *out = nullptr;

    // `*out` is already null here, so a failure to get the factory leaves the caller no stale
    // pointer.
    ComPtr<ISuiteClassFactory> factory;
    if (const HRESULT result = GetSuiteClassFactory(clsid, context, factory); FAILED(result))
        return result;
    return factory->CreateInstance(iid, out);
}

} // namespace Faltrix
