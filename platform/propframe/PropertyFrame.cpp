/*
 * Runs a property frame on the toolkit: it checks the arrays, builds the dialog, adds the pages
 * and shows it modally.
 */
#include "platform/propframe/PropertyFrame.h"

#include "platform/propframe/PropertyFrameDialog.h"
#include "platform/propframe/WxText.h"

HRESULT OleCreatePropertyFrame(HWND owner, UINT, UINT, LPCOLESTR caption, ULONG objectCount,
                               IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID, DWORD, void*) {
    if ((objectCount > 0 && objects == nullptr) || (pageCount > 0 && pages == nullptr)) {
        return E_POINTER;
    }
    // A null caption gives an empty title.
    CPropertyFrameDialog frame(static_cast<wxWindow*>(owner), ToWx(caption != nullptr ? caption : u""));
    const HRESULT hr = frame.AddPages(objectCount, objects, pageCount, pages);
    if (FAILED(hr)) {
        return hr;
    }
    // The dialog's result is not passed on: OK and Cancel both return S_OK.
    frame.ShowModal();
    return S_OK;
}
