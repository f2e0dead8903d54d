/*
 * Declares the connection-point interfaces with their kIid values and IID_ aliases. A container
 * finds or enumerates its points; each point connects a sink by Advise, which gives a cookie, and
 * disconnects it by Unadvise with that cookie. IEnumConnections lists a point's current
 * connections as CONNECTDATA. IPropertyNotifySink is the sink a container connects to hear of
 * property changes and to veto them.
 */
#pragma once

#include "platform/com/Unknown.h"

// Connection points: how an object's events reach the sinks its host connects.

struct IConnectionPointContainer;

// pUnk is the connected sink and dwCookie the value Advise returned for it.
struct CONNECTDATA {
    IUnknown* pUnk;
    DWORD dwCookie;
};

struct IEnumConnections : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B287, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // Each CONNECTDATA handed out holds a reference on its sink, which the caller releases.
    virtual HRESULT Next(ULONG count, CONNECTDATA* connections, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnections** copy) = 0;
};

struct IConnectionPoint : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
    // The cookie written here is what later identifies this connection to Unadvise.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    // Takes the cookie Advise gave; a cookie that names no current connection fails.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** connections) = 0;
};

struct IEnumConnectionPoints : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B285, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;
};

struct IConnectionPointContainer : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
    // Gives the point whose connection interface is riid, with a reference the caller releases.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** point) = 0;
};

// The sink a container connects to hear of property changes and to veto them.
struct IPropertyNotifySink : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // member is the DISPID of the property that changed.
    virtual HRESULT OnChanged(DISPID member) = 0;
    // S_FALSE refuses the change.
    virtual HRESULT OnRequestEdit(DISPID member) = 0;
};

// IID_ spellings bound by reference to each interface's kIid, so the two names always refer to one
// constant.
inline constexpr const IID& IID_IEnumConnections = IEnumConnections::kIid;
inline constexpr const IID& IID_IConnectionPoint = IConnectionPoint::kIid;
inline constexpr const IID& IID_IEnumConnectionPoints = IEnumConnectionPoints::kIid;
inline constexpr const IID& IID_IConnectionPointContainer = IConnectionPointContainer::kIid;
inline constexpr const IID& IID_IPropertyNotifySink = IPropertyNotifySink::kIid;
