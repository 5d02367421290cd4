// The platform's generic cache, which holds the cohort entry. A wrapper serves one thread, inside that thread's COM
// apartment. Until Initialize has succeeded, and after Release, every call into the platform gives E_POINTER.
#pragma once

#include "suite/platform/PlatformObject.h"
#include "suite/platform/TaviPlatform.h"

namespace Quillet {

class TaviGenericCacheObjectAPI {
public:
    virtual ~TaviGenericCacheObjectAPI() = default;

    // E_UNEXPECTED when it has succeeded before.
    virtual HRESULT Initialize() { return cache_.create(CLSID_TaviGenericCacheObject, IID_ITaviGenericCacheObject); }

    virtual HRESULT Method7(void* first, void* second, void* third)
    {
        return cache_.call(&ITaviGenericCacheObject::Method7, first, second, third);
    }

    virtual HRESULT GetData(BSTR recordId, BSTR name, BSTR* value)
    {
        return cache_.call(&ITaviGenericCacheObject::GetData, recordId, name, value);
    }

    virtual bool IsInitialized() const { return cache_.held(); }
    virtual void Release() { cache_.release(); }

private:
    PlatformObject<ITaviGenericCacheObject> cache_;
};

} // namespace Quillet
