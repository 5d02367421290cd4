// The contract of the suite's subscription manager, a COM server that holds the subscription properties of each
// installed product. Its class factory answers only to the suite's own factory interfaces.
//
// A property is read in this order: create IQvSubMgr, GetSubInfo, ask that object for IQvSubInfo, GetProperty, release
// both objects and then the manager. ProductSubscription does that. The Reserved methods only hold their slots.
#pragma once

#include <windows.h>

#include <oaidl.h>

#include <cstdint>

inline constexpr CLSID CLSID_QvSubMgr = {0x9BE8D7B2, 0x329C, 0x442A, {0xA4, 0xAC, 0xAB, 0xA9, 0xD7, 0x57, 0x26, 0x02}};
inline constexpr IID IID_IQvSubMgr = {0x6ABEF956, 0xE03F, 0x42F5, {0xA5, 0xFB, 0x57, 0xD6, 0x6D, 0xE3, 0xD4, 0x01}};
inline constexpr IID IID_IQvSubInfo = {0x66BB8540, 0xEACF, 0x4348, {0x91, 0x21, 0x24, 0x38, 0x45, 0xEC, 0x84, 0x66}};
inline constexpr IID IID_IQvSubMgr6 = {0xCFC77396, 0x8226, 0x431A, {0xA7, 0x14, 0x5A, 0x53, 0xC1, 0x57, 0x45, 0xF6}};

// Any other status means "not found", whatever the HRESULT.
inline constexpr LONG kSubscriptionStatusOk = 7000;

struct IQvSubMgr : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved7() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetSubInfo(BSTR productCode, LONG reserved, VARIANT* status,
                                                 IUnknown** subscription) = 0;
};

struct IQvSubInfo : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Reserved3() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved4() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Reserved6() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetProperty(BSTR name, VARIANT* status, VARIANT* value) = 0;
};

struct QvSubEvent {
    wchar_t* texts[3];
    uint64_t reserved[2];
};
static_assert(sizeof(QvSubEvent) == 40);

struct IQvSubMgr6 : IUnknown {
    // The two texts, the array and the texts of each event are the caller's, in task memory.
    virtual HRESULT STDMETHODCALLTYPE DaysToEvent2x(LONG reserved, int32_t* value1, int32_t* value2, int32_t* kind,
                                                    wchar_t** text1, wchar_t** text2, BYTE* flag1, int32_t* value3,
                                                    BYTE* flag2, uint32_t* eventCount, QvSubEvent** events,
                                                    LONG* resultCode) = 0;
};
