#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/HResult.h"

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

// VARIANT with the types the object model carries. The value members share one union, as in COM;
// `vt` says which one is live.
enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_UI4 = 19,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        SHORT iVal;
        LONG lVal;
        ULONG ulVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        SAFEARRAY* parray;
        SHORT* piVal;
        LONG* plVal;
        ULONG* pulVal;
        VARIANT_BOOL* pboolVal;
        BSTR* pbstrVal;
        IUnknown** ppunkVal;
        IDispatch** ppdispVal;
        SAFEARRAY** pparray;
        VARIANT* pvarVal;
    };
};

using VARIANTARG = VARIANT;

// VariantChangeType flag: a boolean becomes "True"/"False" rather than "-1"/"0".
inline constexpr USHORT VARIANT_ALPHABOOL = 0x2;

void VariantInit(VARIANT* variant);
// Frees what the variant owns (string, interface, array) and leaves it VT_EMPTY.
HRESULT VariantClear(VARIANT* variant);
// A deep copy: strings by their full length, arrays element by element, interfaces AddRef'd.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// As VariantCopy, but a by-reference source is copied as the value it refers to.
HRESULT VariantCopyInd(VARIANT* destination, const VARIANT* source);
// Converts between VT_EMPTY, VT_I2, VT_I4, VT_UI4, VT_BOOL and VT_BSTR (and between VT_UNKNOWN and
// VT_DISPATCH through QueryInterface). destination may be source. DISP_E_TYPEMISMATCH for text that
// is no number or for other types, DISP_E_OVERFLOW for a value out of the target's range.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, USHORT flags, VARTYPE type);
