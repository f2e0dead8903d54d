/*
 * Holds state codes in a vector and converts them to and from COM variants. Init and Assign copy
 * from a raw array, and GetData lends the array out. ToVariant builds a zero-based VT_I4
 * SAFEARRAY, and FromVariant reads a caller's state array one element at a time.
 */
#include "connector/listen/DWORDArray.h"

#include "connector/listen/StateArrayVariant.h"
#include "connector/trace/TraceLog.h"
#include "connector/trace/TraceTypes.h"
#include "platform/com/SafeArray.h"

#include <new>

HRESULT CDWORDArray::Init(const uint32_t* values, int32_t count) {
    // A null pointer or a count of 0 or less gives an empty array and succeeds.
    if (count <= 0 || values == nullptr) {
        codes_.clear();
        return S_OK;
    }
    try {
        codes_.assign(values, values + count);
    } catch (const std::bad_alloc&) {
        // An allocation failure leaves the array empty rather than partly filled.
        codes_.clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDWORDArray::RemoveAll() {
    codes_.clear();
    return S_OK;
}

HRESULT CDWORDArray::Assign(const uint32_t* values, int32_t count) {
    RemoveAll();
    return Init(values, count);
}

HRESULT CDWORDArray::GetData(const uint32_t** values, int32_t* count) const {
    if (values == nullptr || count == nullptr) {
        return E_POINTER;
    }
    *values = codes_.empty() ? nullptr : codes_.data();
    *count = Count();
    return S_OK;
}

HRESULT CDWORDArray::ToVariant(VARIANT* value) const {
    if (value == nullptr) {
        return E_POINTER;
    }
    SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(codes_.size()));
    if (array == nullptr) {
        return E_OUTOFMEMORY;
    }
    HRESULT hr = S_OK;
    // The loop stops at the first failed put, and that result is returned.
    for (LONG index = 0; index < Count() && SUCCEEDED(hr); ++index) {
        // Codes are stored as signed VT_I4, so 0xFFFFFFFF comes out as -1.
        const LONG code = static_cast<LONG>(codes_[static_cast<size_t>(index)]);
        hr = SafeArrayPutElement(array, &index, &code);
    }
    VariantInit(value);
    value->vt = VT_ARRAY | VT_I4;
    value->parray = array;
    return hr;
}

HRESULT CDWORDArray::FromVariant(const VARIANT* value) {
    // Cleared first, so every failure below leaves the array empty.
    codes_.clear();
    if (value == nullptr) {
        return E_POINTER;
    }
    StateArray states;
    HRESULT hr = FindStateArray(*value, states);
    if (hr == kWrongStateArrayType) {
        WriteTrace("CDWORDArray::FromVariant -- Not correct array type!", -1, false, hr, eTraceError, 1);
    }
    LONG lower = 0;
    LONG upper = -1;
    if (SUCCEEDED(hr)) {
        hr = StateArrayBounds(states, lower, upper);
    }
    if (FAILED(hr)) {
        return hr;
    }
    try {
        // The count is computed in 64 bits so that wide bounds cannot overflow. For example, lower
        // 0 and upper 3 reserve 4 codes.
        codes_.reserve(upper >= lower ? static_cast<size_t>(int64_t{upper} - lower + 1) : 0);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // A 64-bit index lets the loop end even when upper is the largest LONG.
    for (int64_t index = lower; index <= upper; ++index) {
        uint32_t code = 0;
        hr = ReadStateCode(states, static_cast<LONG>(index), code);
        if (FAILED(hr)) {
            codes_.clear();
            return hr;
        }
        codes_.push_back(code);
    }
    return S_OK;
}
