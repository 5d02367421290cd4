// One object of the client services platform, as its wrapper holds it: created on request, and safe to call while it
// is not there. It stays in the COM apartment of the thread that created it.
#pragma once

#include "foundation/win/Com.h"

namespace Quillet {

template <typename Interface>
class PlatformObject {
public:
    HRESULT create(REFCLSID clsid, REFIID iid) noexcept
    {
        if (held())
            return E_UNEXPECTED;
        const HRESULT result =
            CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, reinterpret_cast<void**>(object_.GetAddressOf()));
        return SUCCEEDED(result) && !held() ? E_POINTER : result;
    }

    bool held() const noexcept { return object_.Get() != nullptr; }
    void release() noexcept { object_.Reset(); }

    template <typename Method, typename... Args>
    HRESULT call(Method method, Args... arguments) const
    {
        return held() ? (object_.Get()->*method)(arguments...) : E_POINTER;
    }

private:
    Faltrix::ComPtr<Interface> object_;
};

} // namespace Quillet
