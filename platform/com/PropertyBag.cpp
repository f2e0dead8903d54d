/*
 * Keeps the values as name/value pairs searched linearly by exact name. Write replaces the value
 * of an existing name in place and appends a new name at the end, so Names reports names in the
 * order they were first written.
 */
#include "platform/com/PropertyBag.h"

#include <algorithm>

HRESULT PropertyBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
    if (name == nullptr || value == nullptr) {
        return E_POINTER;
    }
    auto found = std::find_if(values_.begin(), values_.end(),
                              [name](const auto& entry) { return entry.first == name; });
    if (found == values_.end()) {
        return E_INVALIDARG;
    }
    // VT_EMPTY takes the value as stored; any other type is converted with VariantChangeType, and
    // a failed conversion returns its error.
    if (value->vt == VT_EMPTY) {
        return VariantCopy(value, &found->second);
    }
    return VariantChangeType(value, &found->second, 0, value->vt);
}

HRESULT PropertyBag::Write(LPCOLESTR name, VARIANT* value) {
    if (name == nullptr || value == nullptr) {
        return E_POINTER;
    }
    // The copy is made before the lookup, so a failed VariantCopy leaves the bag unchanged.
    ComVariant copy;
    HRESULT hr = VariantCopy(&copy, value);
    if (FAILED(hr)) {
        return hr;
    }
    auto found = std::find_if(values_.begin(), values_.end(),
                              [name](const auto& entry) { return entry.first == name; });
    if (found == values_.end()) {
        values_.emplace_back(name, std::move(copy));
    } else {
        found->second = std::move(copy);
    }
    return S_OK;
}

std::vector<std::u16string> PropertyBag::Names() const {
    std::vector<std::u16string> names;
    for (const auto& entry : values_) {
        names.push_back(entry.first);
    }
    return names;
}
