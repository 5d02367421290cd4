// TaviPlatform.dll: the in-process servers of the platform's client API and of its generic cache.
#include "standins/common/ComObject.h"
#include "standins/platform/Platform.h"
#include "suite/platform/TaviPlatform.h"

namespace Standin {
namespace {

std::atomic<PlatformBackend*> g_backend;

template <typename Interface, const IID& kIid>
class SingleInterfaceObject : public ComObject<Interface> {
    void* find(REFIID iid) override
    {
        return iid == IID_IUnknown || iid == kIid ? static_cast<Interface*>(this) : nullptr;
    }
};

class ClientApi : public SingleInterfaceObject<ITaviClientAPI, IID_ITaviClientAPI> {
public:
    static constexpr auto& kCreateCall = PlatformCall::kCreateClientApi;

    HRESULT STDMETHODCALLTYPE SetData(BSTR recordId, BSTR json, short flag) override
    {
        PlatformBackend* const backend = g_backend;
        return !backend || ShouldFail(PlatformCall::kSetData) ? E_FAIL : backend->store(recordId, json, flag);
    }

    HRESULT STDMETHODCALLTYPE Method3(void*) override { return UnusedMethodResult(3); }
    HRESULT STDMETHODCALLTYPE Method4(void*) override { return UnusedMethodResult(4); }
    HRESULT STDMETHODCALLTYPE Method5(void*) override { return UnusedMethodResult(5); }
    HRESULT STDMETHODCALLTYPE Method6(void*) override { return UnusedMethodResult(6); }
    HRESULT STDMETHODCALLTYPE Method7(void*) override { return UnusedMethodResult(7); }
    HRESULT STDMETHODCALLTYPE Method8(void*) override { return UnusedMethodResult(8); }
    HRESULT STDMETHODCALLTYPE Method9(void*) override { return UnusedMethodResult(9); }
    HRESULT STDMETHODCALLTYPE Method10(void*) override { return UnusedMethodResult(10); }
    HRESULT STDMETHODCALLTYPE Method12(void*) override { return UnusedMethodResult(12); }
    HRESULT STDMETHODCALLTYPE Method13(void*) override { return UnusedMethodResult(13); }
    HRESULT STDMETHODCALLTYPE Method14(void*) override { return UnusedMethodResult(14); }
    HRESULT STDMETHODCALLTYPE Method15(void*) override { return UnusedMethodResult(15); }
    HRESULT STDMETHODCALLTYPE Method16(void*) override { return UnusedMethodResult(16); }
    HRESULT STDMETHODCALLTYPE Method17(void*) override { return UnusedMethodResult(17); }
    HRESULT STDMETHODCALLTYPE Method18(void*) override { return UnusedMethodResult(18); }
};

class GenericCache : public SingleInterfaceObject<ITaviGenericCacheObject, IID_ITaviGenericCacheObject> {
public:
    static constexpr auto& kCreateCall = PlatformCall::kCreateCache;

    HRESULT STDMETHODCALLTYPE GetData(BSTR recordId, BSTR name, BSTR* value) override
    {
        *value = nullptr;
        PlatformBackend* const backend = g_backend;
        return !backend || ShouldFail(PlatformCall::kGetData) ? E_FAIL : backend->lookUp(recordId, name, value);
    }

    HRESULT STDMETHODCALLTYPE Method3(void*) override { return UnusedMethodResult(3); }
    HRESULT STDMETHODCALLTYPE Method4(void*) override { return UnusedMethodResult(4); }
    HRESULT STDMETHODCALLTYPE Method5(void*) override { return UnusedMethodResult(5); }
    HRESULT STDMETHODCALLTYPE Method6(void*) override { return UnusedMethodResult(6); }
    HRESULT STDMETHODCALLTYPE Method7(void*, void*, void*) override { return UnusedMethodResult(7); }
};

template <typename Object>
HRESULT Create(REFIID iid, void** out) noexcept
try {
    return CreateComObject<Object>(iid, out);
} catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
}

template <typename Object>
class Factory : public SingleInterfaceObject<IClassFactory, IID_IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return ShouldFail(Object::kCreateCall) ? E_FAIL : Create<Object>(iid, out);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

} // namespace
} // namespace Standin

extern "C" __declspec(dllexport) void AttachBackend(Standin::PlatformBackend* backend)
{
    Standin::g_backend = backend;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    using namespace Standin;

    *out = nullptr;
    if (clsid == CLSID_TaviClientAPI)
        return Create<Factory<ClientApi>>(iid, out);
    if (clsid == CLSID_TaviGenericCacheObject)
        return Create<Factory<GenericCache>>(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}
