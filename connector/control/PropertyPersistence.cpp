/*
 * Moves the control's persisted properties between its IDispatch and either a versioned IStream or
 * an IPropertyBag. Each function walks PropertyMap in order, reading values with
 * GetDispatchProperty and writing them back with PutDispatchProperty. The stream form goes through
 * the typed value codec of PropertyStreamValue, so the saver and the loader must see the same map
 * in the same order.
 */
#include "connector/control/PropertyPersistence.h"

#include "connector/control/DispatchProperty.h"
#include "connector/control/PropertyMap.h"
#include "connector/control/PropertyStreamValue.h"
#include "platform/com/ComVariant.h"

#include <string>

HRESULT SavePropertiesToStream(IDispatch& control, IStream& stream) {
    // The version write's result seeds hr, so a failed header stops the loop before any property
    // is written; with an empty map only the version's result is returned.
    HRESULT hr = WriteStreamUInt32(stream, kPropertyStreamVersion);
    for (const PersistedProperty& property : PropertyMap()) {
        if (FAILED(hr)) {
            break;
        }
        ComVariant value;
        hr = GetDispatchProperty(control, property.dispid, &value);
        if (SUCCEEDED(hr)) {
            // The value is converted in place to the map's declared type, so the stream carries
            // the type PropertyMap names even when the getter returns another; a type
            // WriteStreamValue cannot carry gives E_INVALIDARG.
            hr = VariantChangeType(&value, &value, 0, property.type);
        }
        if (SUCCEEDED(hr)) {
            hr = WriteStreamValue(stream, value);
        }
    }
    // Any success code from the last step, such as S_FALSE, is reported as S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT LoadPropertiesFromStream(IDispatch& control, IStream& stream) {
    uint32_t version = 0;
    // Any version up to kPropertyStreamVersion is read with the current map; a failed read or a
    // larger number returns before any property changes.
    if (FAILED(ReadStreamUInt32(stream, &version)) || version > kPropertyStreamVersion) {
        return E_FAIL;
    }
    for (const PersistedProperty& property : PropertyMap()) {
        ComVariant value;
        if (FAILED(ReadStreamValue(stream, &value)) ||
            FAILED(PutDispatchProperty(control, property.dispid, value))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

HRESULT SavePropertiesToBag(IDispatch& control, IPropertyBag& bag) {
    for (const PersistedProperty& property : PropertyMap()) {
        ComVariant value;
        HRESULT hr = GetDispatchProperty(control, property.dispid, &value);
        if (SUCCEEDED(hr)) {
            // The key is copied into an owned string because the bag takes a NUL-terminated name,
            // and a string_view need not end in one.
            const std::u16string key(property.key);
            hr = bag.Write(key.c_str(), &value);
        }
        if (FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

HRESULT LoadPropertiesFromBag(IDispatch& control, IPropertyBag& bag, IErrorLog* errorLog) {
    for (const PersistedProperty& property : PropertyMap()) {
        ComVariant value;
        // If the getter fails, the bag is asked for the map's type instead.
        const VARTYPE wanted =
            SUCCEEDED(GetDispatchProperty(control, property.dispid, &value)) ? value.vt : property.type;
        // Only the type goes to the bag, which converts its value into it; the null payload keeps a
        // bag that clears the variant first from freeing anything.
        VariantClear(&value);
        value.vt = wanted;
        value.bstrVal = nullptr;
        const std::u16string key(property.key);
        // A read failure, such as a name the bag lacks, skips only this property.
        if (FAILED(bag.Read(key.c_str(), &value, errorLog))) {
            continue;
        }
        if (FAILED(PutDispatchProperty(control, property.dispid, value))) {
            return E_FAIL;
        }
    }
    return S_OK;
}
