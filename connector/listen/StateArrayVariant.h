#pragma once

#include "platform/com/SafeArray.h"

#include <cstdint>

// State arrays as callers hand them in: a VARIANT holding a one-dimensional SAFEARRAY of VT_I2 or
// VT_I4 codes, or of VARIANTs holding VT_I2, VT_I4 or VT_UI4 codes (as scripting hosts build
// arrays). A VARIANT that refers to another VARIANT (VT_BYREF | VT_VARIANT) stands for that one.
// VT_I2 codes are widened with their sign. The caller's VARIANT and array are only read.

// The result for something that is not a state array: ERROR_INVALID_DATATYPE as HRESULT.
inline constexpr HRESULT kWrongStateArrayType = static_cast<HRESULT>(0x8007070C);

struct StateArray {
    SAFEARRAY* array = nullptr;
    VARTYPE elementType = VT_EMPTY;
};

// Finds the array in `value`: kWrongStateArrayType when it holds no array, a null array, an array
// of another element type or one whose elements differ from the type the VARIANT declares;
// E_INVALIDARG for an array of more or fewer dimensions than one.
HRESULT FindStateArray(const VARIANT& value, StateArray& found);

// The lower and upper bound of the array, or the failure of reading them.
HRESULT StateArrayBounds(const StateArray& states, LONG& lower, LONG& upper);

// The code at `index` (checked against the bounds by the array): DISP_E_BADINDEX outside them,
// kWrongStateArrayType for a VARIANT element that holds no code.
HRESULT ReadStateCode(const StateArray& states, LONG index, uint32_t& code);
