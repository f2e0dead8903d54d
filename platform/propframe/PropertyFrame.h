#pragma once

#include "platform/com/PropertyPageInterfaces.h"

// The property frame: a modal dialog with one tab per page class (each created through the class
// registry) over the given objects, and the buttons OK, Cancel and Apply. Apply is enabled while a
// page is dirty; Apply and OK apply the dirty pages (a failing page keeps the frame open, showing
// that page), Cancel applies nothing. owner is the owner's toolkit window (or none); the frame is
// centred over it, so x and y are not used, and the pages choose their own language.
HRESULT OleCreatePropertyFrame(HWND owner, UINT x, UINT y, LPCOLESTR caption, ULONG objectCount,
                               IUnknown** objects, ULONG pageCount, const CLSID* pages, LCID locale,
                               DWORD reserved, void* reserved2);
