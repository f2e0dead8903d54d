/*
 * Reads and writes a property by DISPID through IDispatch::Invoke. A get clears `value` first, so
 * it must already hold a valid VARIANT. A put passes the value as the single argument, named
 * DISPID_PROPERTYPUT.
 */
#include "connector/control/DispatchProperty.h"

HRESULT GetDispatchProperty(IDispatch& object, DISPID dispid, VARIANT* value) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VariantClear(value);
    return object.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr,
                         nullptr);
}

HRESULT PutDispatchProperty(IDispatch& object, DISPID dispid, VARIANT& value) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &named, 1, 1};
    return object.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                         nullptr);
}
