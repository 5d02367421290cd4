// IUnknown for the objects of the stand-in COM servers. Every object counts towards LiveComObjects.
#pragma once

#include "foundation/win/Com.h"
#include "standins/common/Faults.h"

#include <atomic>
#include <utility>

namespace Standin {

template <typename... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject() { CountComObjects(1); }
    virtual ~ComObject() { CountComObjects(-1); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        *out = find(iid);
        if (!*out)
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    // The object as the interface `iid` (IID_IUnknown among them), or null.
    virtual void* find(REFIID iid) = 0;

private:
    std::atomic<ULONG> references_ = 0;
};

// Makes an object and hands out one of its interfaces.
template <typename Object, typename... Args>
HRESULT CreateComObject(REFIID iid, void** out, Args&&... arguments)
{
    const Faltrix::ComPtr<Object> object(new Object(std::forward<Args>(arguments)...));
    return object->QueryInterface(iid, out);
}

} // namespace Standin
