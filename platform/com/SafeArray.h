#pragma once

#include "platform/com/Variant.h"

// One-dimensional SAFEARRAY of VT_I2, VT_I4 or VT_VARIANT. Element access is typed: the overload
// chosen by the caller's element type must match the array's element type and size, so a state array
// of shorts can never be read into a wider target (DISP_E_BADVARTYPE), and a null array is refused
// (E_INVALIDARG) rather than dereferenced.

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    VARTYPE vt;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements);
// Frees the elements (VARIANTs are cleared) and the array; DISP_E_ARRAYISLOCKED while accessed.
HRESULT SafeArrayDestroy(SAFEARRAY* array);
HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy);
UINT SafeArrayGetDim(SAFEARRAY* array);
UINT SafeArrayGetElemsize(SAFEARRAY* array);
HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound);

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, SHORT* element);
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, LONG* element);
// Copies the element into `element` (which is cleared first).
HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, VARIANT* element);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const SHORT* element);
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const LONG* element);
// Stores a copy of `element`.
HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const VARIANT* element);

// Direct access to the elements while the array is locked against destruction.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
