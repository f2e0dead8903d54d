// A proxy/stub library whose registration fails, placed beside a copy of the connector to see
// how the connector's registration reports it.
#include "platform/com/ComponentExports.h"

HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {
    if (object != nullptr) {
        *object = nullptr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow() {
    return S_OK;
}

HRESULT DllRegisterServer() {
    return E_ACCESSDENIED;
}

HRESULT DllUnregisterServer() {
    return S_OK;
}
