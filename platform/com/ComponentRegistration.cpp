/*
 * Writes and removes a component's registration as keys under the current user's classes root.
 * Each public function is one platform::Registry().Update transaction whose callback always
 * returns true, so its HRESULT depends only on whether Update reports the write done, giving
 * SELFREG_E_CLASS otherwise. ClassKey, InterfaceKey and WriteProgId build key paths and ProgID
 * entries from ClassesRootKey and GuidToString. RegistryReadFailure serves readers, turning the
 * platform's last error after a read that found nothing into either the caller's `missing` code or
 * an HRESULT.
 */
#include "platform/com/ComponentRegistration.h"

#include "platform/com/HResult.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/registry/Registry.h"

namespace {

// CLSID keys are named by the string GuidToString gives, below CLSID under the classes root.
std::string ClassKey(REFCLSID clsid) {
    return ClassesRootKey("CLSID\\" + GuidToString(clsid));
}

std::string InterfaceKey(REFIID iid) {
    return ClassesRootKey("Interface\\" + GuidToString(iid));
}

// A ProgID key names the class and points back at its CLSID; CurVer is written only when
// currentVersion is non-empty, which only the version-independent ProgID passes.
void WriteProgId(platform::RegistryKey& root, const InprocServerRegistration& registration,
                 std::string_view progId, std::string_view currentVersion) {
    platform::RegistryKey& key = root.CreateKey(ClassesRootKey(progId));
    key.SetValue("", std::string(registration.name));
    key.CreateKey("CLSID").SetValue("", GuidToString(registration.clsid));
    if (!currentVersion.empty()) {
        key.CreateKey("CurVer").SetValue("", std::string(currentVersion));
    }
}

} // namespace

std::string ClassesRootKey(std::string_view subkey) {
    return "Software\\Classes\\" + std::string(subkey);
}

HRESULT RegistryReadFailure(HRESULT missing) {
    // ERROR_SUCCESS joins the "missing" cases, so a read that found nothing without setting any
    // error reads as not registered; any other code becomes HRESULT_FROM_WIN32 of that code.
    switch (const uint32_t error = platform::GetLastError()) {
    case platform::ERROR_SUCCESS:
    case platform::ERROR_FILE_NOT_FOUND:
    case platform::ERROR_INVALID_PARAMETER:
    case platform::ERROR_INVALID_DATATYPE:
    case platform::ERROR_BADDB:
        return missing;
    default:
        return platform::HRESULT_FROM_WIN32(error);
    }
}

HRESULT RegisterInprocServer(const InprocServerRegistration& registration, std::string_view libraryPath) {
    // An empty path is refused before any registry write is attempted.
    if (libraryPath.empty()) {
        return SELFREG_E_CLASS;
    }
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        const std::string classKey = ClassKey(registration.clsid);
        // The whole CLSID key is deleted before it is rebuilt, so subkeys from an earlier
        // registration, such as a category since dropped, do not survive re-registration.
        root.DeleteKey(classKey);
        platform::RegistryKey& key = root.CreateKey(classKey);
        key.SetValue("", std::string(registration.name));
        platform::RegistryKey& server = key.CreateKey("InprocServer32");
        server.SetValue("", std::string(libraryPath));
        server.SetValue("ThreadingModel", std::string(registration.threadingModel));
        for (const CATID& category : registration.implementedCategories) {
            key.CreateKey("Implemented Categories\\" + GuidToString(category));
        }
        if (!registration.progId.empty()) {
            key.CreateKey("ProgID").SetValue("", std::string(registration.progId));
            // The versioned ProgID gets no CurVer; the version-independent one gets CurVer =
            // progId, or none when progId is empty.
            WriteProgId(root, registration, registration.progId, {});
        }
        if (!registration.versionIndependentProgId.empty()) {
            key.CreateKey("VersionIndependentProgID")
                .SetValue("", std::string(registration.versionIndependentProgId));
            WriteProgId(root, registration, registration.versionIndependentProgId, registration.progId);
        }
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterInprocServer(const InprocServerRegistration& registration) {
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        root.DeleteKey(ClassKey(registration.clsid));
        // Each ProgID key is deleted only when named; Interface keys are left to
        // UnregisterProxyStub.
        for (std::string_view progId : {registration.progId, registration.versionIndependentProgId}) {
            if (!progId.empty()) {
                root.DeleteKey(ClassesRootKey(progId));
            }
        }
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterProxyStub(REFIID iid, std::string_view interfaceName, REFCLSID proxyStubClsid) {
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        // Unlike RegisterInprocServer, the interface key is not deleted first, so other values
        // already under it remain.
        platform::RegistryKey& key = root.CreateKey(InterfaceKey(iid));
        key.SetValue("", std::string(interfaceName));
        key.CreateKey("ProxyStubClsid32").SetValue("", GuidToString(proxyStubClsid));
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterProxyStub(REFIID iid) {
    const bool written = platform::Registry().Update([&](platform::RegistryKey& root) {
        root.DeleteKey(InterfaceKey(iid));
        return true;
    });
    return written ? S_OK : SELFREG_E_CLASS;
}
