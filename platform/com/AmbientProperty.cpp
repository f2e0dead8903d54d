/*
 * Asks the client site for its IDispatch and invokes the member as a property get with no
 * arguments, passing on whatever that Invoke returns.
 */
#include "platform/com/AmbientProperty.h"

#include "platform/com/ComPtr.h"

HRESULT GetAmbientProperty(IOleClientSite* site, DISPID member, VARIANT* value) {
    if (value == nullptr) {
        return E_POINTER;
    }
    if (site == nullptr) {
        return E_UNEXPECTED;
    }
    ComPtr<IDispatch> ambient;
    HRESULT hr = site->QueryInterface(IID_IDispatch, ambient.ReceiveVoid());
    if (FAILED(hr)) {
        return hr;
    }
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // Frees what the caller's VARIANT held before Invoke writes the result into it.
    VariantClear(value);
    return ambient->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value, nullptr,
                           nullptr);
}
