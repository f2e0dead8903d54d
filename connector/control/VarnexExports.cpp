// The entry points of libvarnex2.so, the only symbols it exports.
#include "connector/control/Connector.h"
#include "connector/control/ProxyStubLoader.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexRegistration.h"
#include "connector/pages/PropConnection.h"
#include "connector/pages/PropTransmission.h"
#include "connector/trace/IoTrace.h"
#include "connector/trace/TraceLog.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComponentExports.h"
#include "platform/system/ModulePath.h"

#include <optional>

namespace {

// An address inside this library, to find the library's own path.
const char kModuleAnchor = 0;

// Loading the library connects the device layer's trace hook to the trace log.
struct ModuleAttach {
    // The hook is set during the library's static initialization when it is loaded, so
    // device-layer traces reach WriteTrace from the start.
    ModuleAttach() { SetIoTraceHook(&WriteTrace); }
};
const ModuleAttach g_moduleAttach;

// The proxy/stub library stays loaded once registration found it.
std::optional<platform::SharedLibrary>& ProxyStubLibrary() {
    // This function-local static is created on first use, and a later registration replaces the
    // library held from an earlier one.
    static std::optional<platform::SharedLibrary> library;
    return library;
}

} // namespace

// The out pointer is cleared before any lookup, so an unknown class leaves it null.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    return ComBoundary([&] {
        if (clsid == CLSID_Varnex2) {
            // Each known class gets a new factory, which is then asked for the interface the
            // caller wants.
            return ComClassFactory<CConnector>::Create()->QueryInterface(riid, object);
        }
        if (clsid == CLSID_PropConnection) {
            return ComClassFactory<CPropConnection>::Create()->QueryInterface(riid, object);
        }
        if (clsid == CLSID_PropTransmission) {
            return ComClassFactory<CPropTransmission>::Create()->QueryInterface(riid, object);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    });
}

// Unloading is allowed only while the module's lock count is zero.
HRESULT DllCanUnloadNow() {
    return ModuleLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    return ComBoundary([] {
        WriteTrace("DllRegisterServer <-- ", -1, false, 0, eTraceInfo, 3);
        const std::optional<std::string> path = platform::ModulePathOf(&kModuleAnchor);
        // Without the library's own path the classes cannot be registered, so SELFREG_E_CLASS is
        // returned, but the proxy/stub step still runs.
        const HRESULT hr = path ? RegisterVarnexClasses(*path) : SELFREG_E_CLASS;
        // The proxy/stub outcome never changes hr, so registration reports only the result for the
        // classes.
        if (std::optional<platform::SharedLibrary> library = LoadProxyStub(&kModuleAnchor)) {
            RegisterProxyStubLibrary(*library);
            ProxyStubLibrary() = std::move(library);
        }
        WriteTrace("DllRegisterServer --> ", -1, false, hr, eTraceInfo, 3);
        return hr;
    });
}

// Only the classes are unregistered; the proxy/stub library is left alone here.
HRESULT DllUnregisterServer() {
    return ComBoundary([] {
        WriteTrace("DllUnregisterServer <-- ", -1, false, 0, eTraceInfo, 3);
        const HRESULT hr = UnregisterVarnexClasses();
        WriteTrace("DllUnregisterServer --> ", -1, false, hr, eTraceInfo, 3);
        return hr;
    });
}
