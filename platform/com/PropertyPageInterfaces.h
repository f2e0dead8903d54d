#pragma once

#include "platform/com/Unknown.h"

// Property pages: a frame shows the pages an object names (ISpecifyPropertyPages), hands each page
// its site and the objects, and lets the page create its window inside the frame's. There are no
// window handles here: an HWND is an opaque handle of the toolkit's window (the parent's wxWindow*),
// and no keyboard messages travel between frame and page, so MSG stays an opaque type.

using HWND = void*;
struct MSG;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPCRECT = const RECT*;

struct SIZE {
    LONG cx;
    LONG cy;
};

// What a page tells the frame about itself. The texts are allocated with CoTaskMemAlloc for the
// caller; a null text means none (no help file).
struct PROPPAGEINFO {
    ULONG cb;
    LPOLESTR pszTitle;
    SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

// IPropertyPageSite::OnStatusChange flags: the page became dirty, or clean (its values are valid).
inline constexpr DWORD PROPPAGESTATUS_DIRTY = 1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 4;

// ShowWindow commands a frame passes to IPropertyPage::Show.
inline constexpr UINT SW_HIDE = 0;
inline constexpr UINT SW_SHOW = 5;

struct IPropertyPageSite : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B28C, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(LCID* locale) = 0;
    virtual HRESULT GetPageContainer(IUnknown** container) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
};

struct IPropertyPage : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0xB196B28D, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    virtual HRESULT Activate(HWND parent, LPCRECT rect, BOOL modal) = 0;
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // Objects 0 with a null array releases the objects the page holds.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(UINT command) = 0;
    virtual HRESULT Move(LPCRECT rect) = 0;
    // S_OK when the page holds changes not yet applied, S_FALSE otherwise.
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(LPCOLESTR helpFolder) = 0;
    virtual HRESULT TranslateAccelerator(MSG* message) = 0;
};

inline constexpr const IID& IID_IPropertyPageSite = IPropertyPageSite::kIid;
inline constexpr const IID& IID_IPropertyPage = IPropertyPage::kIid;
