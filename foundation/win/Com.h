// Owning types for COM: interface pointers, strings, variants, task memory and the apartment itself.
#pragma once

#include "foundation/win/UniqueResource.h"

#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <new>
#include <string_view>

namespace Faltrix {

using Microsoft::WRL::ComPtr;
using UniqueBstr = UniqueResource<BSTR, SysFreeString>;

template <typename T>
using UniqueTaskMemory = UniqueResource<T*, CoTaskMemFree>;

// Throws std::bad_alloc when there is no memory.
inline UniqueBstr MakeBstr(std::wstring_view text)
{
    UniqueBstr result(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
    if (!result)
        throw std::bad_alloc();
    return result;
}

class UniqueVariant {
public:
    UniqueVariant() = default;
    UniqueVariant(const UniqueVariant&) = delete;
    UniqueVariant& operator=(const UniqueVariant&) = delete;
    ~UniqueVariant() { VariantClear(&value_); }

    const VARIANT& get() const noexcept { return value_; }
    const VARIANT* operator->() const noexcept { return &value_; }

    // For an out parameter; what was held is cleared first.
    VARIANT* put() noexcept
    {
        VariantClear(&value_);
        value_ = {};
        return &value_;
    }

private:
    VARIANT value_{};
};

// One CoInitializeEx of the calling thread, balanced only when it succeeded. Declare it before the interface pointers
// that live in the apartment, so that they are released first.
class ComInitScope {
public:
    explicit ComInitScope(COINIT model = COINIT_APARTMENTTHREADED) noexcept : result_(CoInitializeEx(nullptr, model)) {}
    ComInitScope(const ComInitScope&) = delete;
    ComInitScope& operator=(const ComInitScope&) = delete;

    ~ComInitScope()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }

    HRESULT result() const noexcept { return result_; }

private:
    HRESULT result_;
};

} // namespace Faltrix
