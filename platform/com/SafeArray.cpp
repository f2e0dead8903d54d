/*
 * Implements one-dimensional SAFEARRAYs over calloc'd memory, with the header and the element
 * block as separate allocations and the element size, type and bounds fixed at creation. Every
 * typed get and put goes through Locate, which checks the element type and size and turns a
 * caller's index into a byte offset from the lower bound. Variant elements are copied and cleared
 * through VariantCopy and VariantClear, so the array owns their contents. cLocks counts AccessData
 * calls and blocks destruction while it is nonzero.
 */
#include "platform/com/SafeArray.h"

#include <cstdlib>
#include <cstring>

namespace {

// Bytes per element for the three supported types; 0 marks any other type, and creation refuses
// it.
size_t ElementSize(VARTYPE type) {
    switch (type) {
    case VT_I2:
        return sizeof(SHORT);
    case VT_I4:
        return sizeof(LONG);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// The element's address for a checked index and element type, or the failure.
HRESULT Locate(SAFEARRAY* array, const LONG* index, VARTYPE type, void** element) {
    if (array == nullptr || index == nullptr) {
        return E_INVALIDARG;
    }
    if (array->vt != type || array->cbElements != ElementSize(type)) {
        return DISP_E_BADVARTYPE;
    }
    // The offset is taken in 64 bits so that index minus lower bound cannot overflow; for example,
    // lower bound -2 and index 1 give offset 3, which is valid only when cElements is at least 4.
    const int64_t offset = int64_t{*index} - array->rgsabound[0].lLbound;
    if (offset < 0 || offset >= array->rgsabound[0].cElements) {
        return DISP_E_BADINDEX;
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return S_OK;
}

// Copies the element's bytes out with memcpy once Locate has matched the array's vt and
// cbElements; on failure the output is left untouched.
template <class T>
HRESULT GetScalar(SAFEARRAY* array, const LONG* index, VARTYPE type, T* element) {
    if (element == nullptr) {
        return E_INVALIDARG;
    }
    void* slot = nullptr;
    HRESULT hr = Locate(array, index, type, &slot);
    if (SUCCEEDED(hr)) {
        std::memcpy(element, slot, sizeof(T));
    }
    return hr;
}

// Same checks as GetScalar, copying the caller's value into the slot.
template <class T>
HRESULT PutScalar(SAFEARRAY* array, const LONG* index, VARTYPE type, const T* element) {
    if (element == nullptr) {
        return E_INVALIDARG;
    }
    void* slot = nullptr;
    HRESULT hr = Locate(array, index, type, &slot);
    if (SUCCEEDED(hr)) {
        std::memcpy(slot, element, sizeof(T));
    }
    return hr;
}

} // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG elements) {
    const size_t size = ElementSize(type);
    if (size == 0) {
        return nullptr;
    }
    auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    if (array == nullptr) {
        return nullptr;
    }
    // calloc leaves every VARIANT element VT_EMPTY and every number 0.
    array->pvData = std::calloc(elements == 0 ? 1 : elements, size);
    // Zero elements still allocate one element's worth, so a null pvData here means out of memory
    // even for an empty vector.
    if (array->pvData == nullptr) {
        std::free(array);
        return nullptr;
    }
    array->cDims = 1;
    array->cbElements = static_cast<ULONG>(size);
    array->vt = type;
    array->rgsabound[0] = {elements, lowerBound};
    return array;
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (array == nullptr) {
        return S_OK;
    }
    // A locked array is left fully intact; nothing is cleared or freed.
    if (array->cLocks != 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    // Variant elements may own strings, interfaces or nested arrays, so each one is cleared before
    // the block is freed.
    if (array->vt == VT_VARIANT) {
        auto* elements = static_cast<VARIANT*>(array->pvData);
        for (ULONG i = 0; i < array->rgsabound[0].cElements; ++i) {
            VariantClear(&elements[i]);
        }
    }
    std::free(array->pvData);
    std::free(array);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (copy == nullptr) {
        return E_INVALIDARG;
    }
    *copy = nullptr;
    // A null source gives S_OK with *copy set to null.
    if (source == nullptr) {
        return S_OK;
    }
    const SAFEARRAYBOUND bound = source->rgsabound[0];
    SAFEARRAY* target = SafeArrayCreateVector(source->vt, bound.lLbound, bound.cElements);
    if (target == nullptr) {
        return E_OUTOFMEMORY;
    }
    // Scalars own nothing, so a single memcpy of cElements times cbElements bytes copies them all.
    if (source->vt != VT_VARIANT) {
        std::memcpy(target->pvData, source->pvData, size_t{bound.cElements} * source->cbElements);
        *copy = target;
        return S_OK;
    }
    auto* from = static_cast<const VARIANT*>(source->pvData);
    auto* to = static_cast<VARIANT*>(target->pvData);
    for (ULONG i = 0; i < bound.cElements; ++i) {
        HRESULT hr = VariantCopy(&to[i], &from[i]);
        // When an element copy fails, the partly filled target is destroyed, clearing the variants
        // copied so far, and *copy stays null.
        if (FAILED(hr)) {
            SafeArrayDestroy(target);
            return hr;
        }
    }
    *copy = target;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array) {
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type) {
    if (array == nullptr || type == nullptr) {
        return E_INVALIDARG;
    }
    *type = array->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    if (array == nullptr || bound == nullptr) {
        return E_INVALIDARG;
    }
    // Only dimension 1 exists, since dimensions count from 1.
    if (dimension != 1) {
        return DISP_E_BADINDEX;
    }
    *bound = array->rgsabound[0].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound) {
    // The upper bound is the lower bound plus the count minus one; lower bound 1 with 5 elements
    // gives 5, and an empty vector gives the lower bound minus one.
    HRESULT hr = SafeArrayGetLBound(array, dimension, bound);
    if (SUCCEEDED(hr)) {
        *bound += static_cast<LONG>(array->rgsabound[0].cElements) - 1;
    }
    return hr;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, SHORT* element) {
    return GetScalar(array, index, VT_I2, element);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, LONG* element) {
    return GetScalar(array, index, VT_I4, element);
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* index, VARIANT* element) {
    if (element == nullptr) {
        return E_INVALIDARG;
    }
    void* slot = nullptr;
    HRESULT hr = Locate(array, index, VT_VARIANT, &slot);
    // VariantCopy clears the caller's variant before storing a deep copy of the element.
    return SUCCEEDED(hr) ? VariantCopy(element, static_cast<VARIANT*>(slot)) : hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const SHORT* element) {
    return PutScalar(array, index, VT_I2, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const LONG* element) {
    return PutScalar(array, index, VT_I4, element);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* index, const VARIANT* element) {
    if (element == nullptr) {
        return E_INVALIDARG;
    }
    void* slot = nullptr;
    HRESULT hr = Locate(array, index, VT_VARIANT, &slot);
    // VariantCopy clears the slot's old contents before the copy is stored.
    return SUCCEEDED(hr) ? VariantCopy(static_cast<VARIANT*>(slot), element) : hr;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (array == nullptr || data == nullptr) {
        return E_INVALIDARG;
    }
    // Each AccessData must be matched by one UnaccessData before SafeArrayDestroy will succeed.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    // An unmatched unlock is refused rather than letting cLocks wrap below zero.
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    --array->cLocks;
    return S_OK;
}
