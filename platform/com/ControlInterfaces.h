/*
 * Declares the interfaces and counted arrays a control offers containers and property browsers,
 * each interface with its kIid and an IID_ alias, plus the two safety option bits and two
 * component category ids. Each counted array pairs cElems with pElems, a pointer to that many
 * items.
 */
#pragma once

#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

// What a control offers its container beyond IDispatch: error-info support, property pages, value
// lists and categories for property browsers, and safety options. Arrays handed out (CAUUID,
// CALPOLESTR, CADWORD) are allocated with CoTaskMemAlloc and freed by the caller.

struct ISupportErrorInfo : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xDF0B3D60, 0x548F, 0x101B, {0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19}};

    // S_OK means errors from interface riid come with error info.
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID riid) = 0;
};

struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

struct CALPOLESTR {
    ULONG cElems;
    LPOLESTR* pElems;
};

struct CADWORD {
    ULONG cElems;
    DWORD* pElems;
};

struct ISpecifyPropertyPages : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // Fills pages with the CLSIDs of the control's property pages; the caller frees pElems.
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

struct IPerPropertyBrowsing : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x376BD3AA, 0x3845, 0x101B, {0x84, 0xED, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};

    virtual HRESULT GetDisplayString(DISPID member, BSTR* text) = 0;
    virtual HRESULT MapPropertyToPage(DISPID member, CLSID* page) = 0;
    // strings and cookies are parallel arrays of one length: the cookie beside a chosen string is
    // what GetPredefinedValue takes back to produce that entry's value.
    virtual HRESULT GetPredefinedStrings(DISPID member, CALPOLESTR* strings, CADWORD* cookies) = 0;
    virtual HRESULT GetPredefinedValue(DISPID member, DWORD cookie, VARIANT* value) = 0;
};

using PROPCAT = int32_t;

struct ICategorizeProperties : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x4D07FC10, 0xF931, 0x11CE, {0xB0, 0x01, 0x00, 0xAA, 0x00, 0x68, 0x84, 0xE5}};

    // Places a property in a category by PROPCAT; GetCategoryName gives that category's display
    // name in the given locale.
    virtual HRESULT MapPropertyToCategory(DISPID member, PROPCAT* category) = 0;
    virtual HRESULT GetCategoryName(PROPCAT category, LCID locale, BSTR* name) = 0;
};

// Bit flags, combined in the supported, enabled and mask arguments of IObjectSafety.
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_CALLER = 0x1;
inline constexpr DWORD INTERFACESAFE_FOR_UNTRUSTED_DATA = 0x2;

struct IObjectSafety : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xCB5BDC81, 0x93C1, 0x11CF, {0x8F, 0x20, 0x00, 0x80, 0x5F, 0x2C, 0xD0, 0x64}};

    virtual HRESULT GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) = 0;
    // Only the bits set in mask change, each taking its value from enabled: mask 0x3 with enabled
    // 0x1 sets INTERFACESAFE_FOR_UNTRUSTED_CALLER and clears INTERFACESAFE_FOR_UNTRUSTED_DATA.
    virtual HRESULT SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) = 0;
};

// The standard component categories a control registers.
inline constexpr CATID CATID_SafeForScripting{
    0x7DD95801, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};
// A control lists these through InprocServerRegistration::implementedCategories, which writes them
// under Implemented Categories.
inline constexpr CATID CATID_SafeForInitializing{
    0x7DD95802, 0x9882, 0x11CF, {0x9F, 0xA9, 0x00, 0xAA, 0x00, 0x6C, 0x42, 0xC4}};

// IID_ spellings of the kIid values, held as references so each name stays tied to one constant.
inline constexpr const IID& IID_ISupportErrorInfo = ISupportErrorInfo::kIid;
inline constexpr const IID& IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIid;
inline constexpr const IID& IID_IPerPropertyBrowsing = IPerPropertyBrowsing::kIid;
inline constexpr const IID& IID_ICategorizeProperties = ICategorizeProperties::kIid;
inline constexpr const IID& IID_IObjectSafety = IObjectSafety::kIid;
