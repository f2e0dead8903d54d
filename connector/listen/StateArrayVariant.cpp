/*
 * Reads line-state codes out of a caller's VARIANT. FindStateArray checks the VARIANT once and
 * yields a StateArray holding the array and its element type. StateArrayBounds and ReadStateCode
 * then work from that StateArray, and ReadStateCode picks its way of reading by the element type.
 */
#include "connector/listen/StateArrayVariant.h"

namespace {

bool IsCodeType(VARTYPE type) {
    return type == VT_I2 || type == VT_I4;
}

HRESULT CodeOfVariant(const VARIANT& element, uint32_t& code) {
    switch (element.vt) {
    case VT_I2:
        // int32_t{iVal} widens with the sign: a short of -1 becomes 0xFFFFFFFF.
        code = static_cast<uint32_t>(int32_t{element.iVal});
        return S_OK;
    case VT_I4:
        code = static_cast<uint32_t>(element.lVal);
        return S_OK;
    case VT_UI4:
        code = element.ulVal;
        return S_OK;
    default:
        return kWrongStateArrayType;
    }
}

} // namespace

HRESULT FindStateArray(const VARIANT& value, StateArray& found) {
    const VARIANT* holder = &value;
    // One level of reference is followed. A null target is rejected rather than read.
    if (value.vt == (VT_BYREF | VT_VARIANT)) {
        holder = value.pvarVal;
        if (holder == nullptr) {
            return kWrongStateArrayType;
        }
    }
    // An array passed by reference is rejected, as is a VARIANT that holds no array.
    if ((holder->vt & VT_ARRAY) == 0 || (holder->vt & VT_BYREF) != 0 || holder->parray == nullptr) {
        return kWrongStateArrayType;
    }
    const VARTYPE declared = holder->vt & VT_TYPEMASK;
    VARTYPE stored = VT_EMPTY;
    // The declared type must match the array's own. For example, VT_ARRAY | VT_I4 over an array of
    // VT_I2 is rejected.
    if (!(IsCodeType(declared) || declared == VT_VARIANT) ||
        FAILED(SafeArrayGetVartype(holder->parray, &stored)) || stored != declared) {
        return kWrongStateArrayType;
    }
    if (SafeArrayGetDim(holder->parray) != 1) {
        return E_INVALIDARG;
    }
    found = StateArray{holder->parray, declared};
    return S_OK;
}

HRESULT StateArrayBounds(const StateArray& states, LONG& lower, LONG& upper) {
    const HRESULT hr = SafeArrayGetLBound(states.array, 1, &lower);
    // The upper bound is read only once the lower bound was read.
    return FAILED(hr) ? hr : SafeArrayGetUBound(states.array, 1, &upper);
}

HRESULT ReadStateCode(const StateArray& states, LONG index, uint32_t& code) {
    if (states.elementType == VT_I2) {
        SHORT element = 0;
        const HRESULT hr = SafeArrayGetElement(states.array, &index, &element);
        if (SUCCEEDED(hr)) {
            // Widened with its sign, as in CodeOfVariant.
            code = static_cast<uint32_t>(int32_t{element});
        }
        return hr;
    }
    if (states.elementType == VT_I4) {
        LONG element = 0;
        const HRESULT hr = SafeArrayGetElement(states.array, &index, &element);
        if (SUCCEEDED(hr)) {
            code = static_cast<uint32_t>(element);
        }
        return hr;
    }
    VARIANT element;
    // Initialised so that VariantClear is correct even when SafeArrayGetElement fails. The clear
    // frees the copy the element read made.
    VariantInit(&element);
    HRESULT hr = SafeArrayGetElement(states.array, &index, &element);
    if (SUCCEEDED(hr)) {
        hr = CodeOfVariant(element, code);
    }
    VariantClear(&element);
    return hr;
}
