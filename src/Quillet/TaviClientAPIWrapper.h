// The platform's client API, through which a record is stored. A wrapper serves one thread, inside that thread's COM
// apartment. Until Initialize has succeeded, and after Release, every call into the platform gives E_POINTER.
#pragma once

#include "suite/platform/PlatformObject.h"
#include "suite/platform/TaviPlatform.h"

namespace Quillet {

class TaviClientAPIWrapper {
public:
    virtual ~TaviClientAPIWrapper() = default;

    // E_UNEXPECTED when it has succeeded before.
    virtual HRESULT Initialize() { return api_.create(CLSID_TaviClientAPI, IID_ITaviClientAPI); }

    virtual HRESULT Method16(void* argument) { return api_.call(&ITaviClientAPI::Method16, argument); }
    virtual HRESULT Method4(void* argument) { return api_.call(&ITaviClientAPI::Method4, argument); }
    virtual HRESULT Method10(void* argument) { return api_.call(&ITaviClientAPI::Method10, argument); }
    virtual HRESULT Method12(void* argument) { return api_.call(&ITaviClientAPI::Method12, argument); }
    virtual HRESULT Method13(void* argument) { return api_.call(&ITaviClientAPI::Method13, argument); }
    virtual HRESULT Method14(void* argument) { return api_.call(&ITaviClientAPI::Method14, argument); }
    virtual HRESULT Method15(void* argument) { return api_.call(&ITaviClientAPI::Method15, argument); }

    virtual HRESULT SetData(BSTR recordId, BSTR json, short flag)
    {
        return api_.call(&ITaviClientAPI::SetData, recordId, json, flag);
    }

    virtual HRESULT Method18(void* argument) { return api_.call(&ITaviClientAPI::Method18, argument); }

    virtual bool IsInitialized() const { return api_.held(); }
    virtual void Release() { api_.release(); }

private:
    PlatformObject<ITaviClientAPI> api_;
};

} // namespace Quillet
