// The contract with the client services platform, whose two COM servers keep the enrollment record and a cache of
// named texts. A method that we never call is named after its position in the method table.
#pragma once

#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

inline constexpr CLSID CLSID_TaviClientAPI = {
    0xB62A9F7D, 0x4F97, 0x4740, {0x9E, 0xEE, 0x35, 0x54, 0xF2, 0xAD, 0x2E, 0x4B}};
inline constexpr IID IID_ITaviClientAPI = {
    0x861CEB0E, 0xB6F3, 0x4DA8, {0xA7, 0xE7, 0xDB, 0xC4, 0x3D, 0x33, 0x56, 0x28}};

inline constexpr CLSID CLSID_TaviGenericCacheObject = {
    0x58BF5FF7, 0x38FF, 0x46DB, {0xB7, 0xF3, 0xDD, 0xDE, 0xE3, 0xF0, 0x87, 0xCC}};
inline constexpr IID IID_ITaviGenericCacheObject = {
    0xC0825349, 0x6960, 0x4BC5, {0xBA, 0x93, 0x61, 0x6D, 0xF2, 0x6B, 0x67, 0x51}};

// The record under which the enrollment data is stored and the cohort entry is cached.
inline constexpr wchar_t ContextStoreId[] = L"a053060c-3a34-11e4-8a01-005056b7244f";

struct ITaviClientAPI : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Method3(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method4(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method5(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method6(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method7(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method8(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method9(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method10(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(BSTR recordId, BSTR json, short flag) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method12(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method13(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method14(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method15(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method16(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method17(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method18(void* argument) = 0;
};

struct ITaviGenericCacheObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Method3(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method4(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method5(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method6(void* argument) = 0;
    virtual HRESULT STDMETHODCALLTYPE Method7(void* first, void* second, void* third) = 0;
    // The caller frees `value`, which may be null.
    virtual HRESULT STDMETHODCALLTYPE GetData(BSTR recordId, BSTR name, BSTR* value) = 0;
};
