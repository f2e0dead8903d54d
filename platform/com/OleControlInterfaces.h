#pragma once

#include "platform/com/Dispatch.h"

// The control-site pieces: a container hands a control its client site (IOleObject::SetClientSite);
// the site answers ambient properties through its IDispatch (see AmbientProperty.h) and may show the
// control's property frame (IOleControlSite). In-place activation, views and data objects have no
// counterpart here: a control answers E_NOINTERFACE for them.

inline constexpr DWORD USERCLASSTYPE_FULL = 1;
inline constexpr DWORD USERCLASSTYPE_SHORT = 2;
inline constexpr DWORD USERCLASSTYPE_APPNAME = 3;
inline constexpr DWORD DVASPECT_CONTENT = 1;
inline constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
inline constexpr DWORD OLECLOSE_NOSAVE = 1;

struct IOleClientSite : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT SaveObject() = 0;
    virtual HRESULT ShowObject() = 0;
    virtual HRESULT OnShowWindow(BOOL show) = 0;
    virtual HRESULT RequestNewObjectLayout() = 0;
};

struct IOleObject : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x00000112, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(LPCOLESTR containerApplication, LPCOLESTR containerObject) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    // The name is allocated with CoTaskMemAlloc for the caller.
    virtual HRESULT GetUserType(DWORD form, LPOLESTR* name) = 0;
    // Extents are in HIMETRIC (0.01 mm).
    virtual HRESULT SetExtent(DWORD drawAspect, SIZEL* size) = 0;
    virtual HRESULT GetExtent(DWORD drawAspect, SIZEL* size) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
};

struct IOleControlSite : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B289, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT ShowPropertyFrame() = 0;
};

inline constexpr const IID& IID_IOleClientSite = IOleClientSite::kIid;
inline constexpr const IID& IID_IOleObject = IOleObject::kIid;
inline constexpr const IID& IID_IOleControlSite = IOleControlSite::kIid;
