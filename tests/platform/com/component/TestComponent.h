#pragma once

#include "platform/com/Dispatch.h"

// The interfaces of the small component library that the object-model tests create through the
// registry and marshal between threads, as the program does with the connector.

inline constexpr CLSID CLSID_TestTarget{
    0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x01, 0x00, 0x00, 0x01}};
inline constexpr CLSID CLSID_TestTargetProxyFactory{
    0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x01, 0x00, 0x00, 0x02}};

// Marshalled between apartments by the library's proxy factory.
struct ITestTarget : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x02, 0x00, 0x00, 0x01}};

    // A copy of the text, with its full length.
    virtual HRESULT Echo(BSTR text, BSTR* copy) = 0;
    // The kernel id of the thread the call runs on.
    virtual HRESULT ThreadId(ULONG* id) = 0;
    // Takes the ITestTarget registered in the global interface table under `cookie` and asks it for
    // its ThreadId.
    virtual HRESULT CallBack(DWORD cookie, ULONG* calleeThread) = 0;
    // The sum of a VT_ARRAY | VT_I4 or VT_ARRAY | VT_VARIANT (of VT_I4) array.
    virtual HRESULT Sum(VARIANT values, LONG* total) = 0;
};

// Told when the object is destroyed, on the thread that destroys it. Not marshalled.
struct ITestObserver : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x02, 0x00, 0x00, 0x02}};

    virtual HRESULT OnDestroyed(ULONG threadId) = 0;
};

// Not marshalled (no proxy/stub class is registered for it).
struct ITestLifetime : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x02, 0x00, 0x00, 0x03}};

    virtual HRESULT SetObserver(ITestObserver* observer) = 0;
};

// The automation side, called by DISPID: Name (1, text property) and Add (2, method).
struct ITestAutomation : IDispatch {
    using Base = IDispatch;
    static constexpr IID kIid{0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x02, 0x00, 0x00, 0x04}};

    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT Add(LONG left, LONG right, LONG* sum) = 0;
};
