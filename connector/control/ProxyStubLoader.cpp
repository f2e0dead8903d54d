/*
 * Finds the proxy/stub library only in the folder of the connector's own library, registers it
 * through its own export, and traces each outcome.
 */
#include "connector/control/ProxyStubLoader.h"

#include "connector/trace/TraceLog.h"
#include "platform/com/HResult.h"
#include "platform/system/ModulePath.h"

namespace {

// The system's number for a library that was not found, traced as it is (not as an HRESULT).
constexpr int32_t kDllNotFound = 1157;

} // namespace

std::optional<platform::SharedLibrary> LoadProxyStub(const void* anchor) {
    if (const std::optional<std::string> folder = platform::ModuleFolderOf(anchor)) {
        // The folder is joined to the name with no separator added.
        if (auto library = platform::SharedLibrary::Open(*folder + kProxyStubLibraryName)) {
            WriteTrace("LoadProxyStub -- Proxy/Stub DLL found in same folder as ActiveX", -1, false, 0,
                       eTraceInfo, 3);
            return library;
        }
    }
    // This is reached both when the folder is unknown and when opening fails; the system number is
    // traced as the error.
    WriteTrace("LoadProxyStub -- Prox/Stub DLL not found!", -1, false, kDllNotFound, eTraceError, 1);
    return std::nullopt;
}

void RegisterProxyStubLibrary(const platform::SharedLibrary& library) {
    auto* registerServer = library.Function<HRESULT()>("DllRegisterServer");
    // A library without DllRegisterServer is passed over silently; only a failing call is traced.
    if (registerServer != nullptr && FAILED(registerServer())) {
        WriteTrace("DllRegisterServer -- Prox/Stub DLL not registered successfully!", -1, false,
                   TYPE_E_LIBNOTREGISTERED, eTraceError, 1);
    }
}
