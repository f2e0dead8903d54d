#pragma once

#include "platform/com/ComVariant.h"
#include "platform/com/SafeArray.h"

#include <cstdint>
#include <vector>

// State arrays as hosts build them, for the tests of their readers.

// A VARIANT owning a one-dimensional array of VT_I2, VT_I4 or VT_VARIANT (holding VT_I4) elements.
inline ComVariant MakeStateArray(VARTYPE elementType, const std::vector<int32_t>& codes, LONG lower = 0) {
    SAFEARRAY* array = SafeArrayCreateVector(elementType, lower, static_cast<ULONG>(codes.size()));
    for (size_t i = 0; i < codes.size(); ++i) {
        const LONG index = lower + static_cast<LONG>(i);
        if (elementType == VT_I2) {
            const SHORT code = static_cast<SHORT>(codes[i]);
            SafeArrayPutElement(array, &index, &code);
        } else if (elementType == VT_I4) {
            const LONG code = codes[i];
            SafeArrayPutElement(array, &index, &code);
        } else {
            const ComVariant code = ComVariant::FromLong(codes[i]);
            SafeArrayPutElement(array, &index, &code);
        }
    }
    ComVariant value;
    value.vt = VT_ARRAY | elementType;
    value.parray = array;
    return value;
}

// `owner`'s array declared as another type; `owner` keeps the array and frees it.
inline VARIANT Relabelled(const VARIANT& owner, VARTYPE type) {
    VARIANT borrowed = owner;
    borrowed.vt = type;
    return borrowed;
}

// A two-dimensional array of VT_I4, which the object model cannot create: only its header is read.
struct TwoDimensionalArray {
    TwoDimensionalArray() {
        header.cDims = 2;
        header.vt = VT_I4;
        header.cbElements = sizeof(LONG);
        header.pvData = data;
        header.rgsabound[0] = {2, 0};
        second = {2, 0};
        value.vt = VT_ARRAY | VT_I4;
        value.parray = &header;
    }
    SAFEARRAY header{};
    SAFEARRAYBOUND second{};
    LONG data[4] = {1100, 1101, 1102, 1103};
    VARIANT value{};
};
