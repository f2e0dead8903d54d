// The entry points of libvarnexps.so, the proxy/stub library of IInternalConnector.
#include "connector/control/IInternalConnector.h"
#include "connector/proxy/InternalConnectorProxyFactory.h"
#include "connector/proxy/VarnexpsClassIds.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComponentExports.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/system/ModulePath.h"

#include <optional>
#include <string>

namespace {

// An address inside this library, to find the library's own path.
const char kModuleAnchor = 0;

// Proxies are made on whichever thread unmarshals, so the factory is free-threaded.
const InprocServerRegistration kProxyFactory{CLSID_InternalConnectorProxyFactory,
                                             "Varnex IInternalConnector Proxy/Stub", "", "", "Both"};

} // namespace

// Serves only the proxy factory's class. The out pointer is cleared before the class check, so an
// unknown class returns it null.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (clsid != CLSID_InternalConnectorProxyFactory) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    return ComBoundary(
        [&] { return CInternalConnectorProxyFactory::Create()->QueryInterface(riid, object); });
}

HRESULT DllCanUnloadNow() {
    // The library may be unloaded only while the module counts no live object or lock.
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

// First registers the factory class at this library's own path, then the proxy/stub entry of
// IInternalConnector. The second step runs only when the first succeeded. If the library's path
// cannot be found, the result is SELFREG_E_CLASS.
HRESULT DllRegisterServer() {
    return ComBoundary([] {
        const std::optional<std::string> path = platform::ModulePathOf(&kModuleAnchor);
        HRESULT hr = path ? RegisterInprocServer(kProxyFactory, *path) : SELFREG_E_CLASS;
        if (SUCCEEDED(hr)) {
            hr = RegisterProxyStub(IID_IInternalConnector, "IInternalConnector",
                                   CLSID_InternalConnectorProxyFactory);
        }
        return hr;
    });
}

// Both steps always run, so a failed first step does not keep the class from being unregistered.
// The first step's failure wins; otherwise the class step's result is returned.
HRESULT DllUnregisterServer() {
    return ComBoundary([] {
        const HRESULT hr = UnregisterProxyStub(IID_IInternalConnector);
        const HRESULT classHr = UnregisterInprocServer(kProxyFactory);
        return FAILED(hr) ? hr : classHr;
    });
}
