#pragma once

#include "platform/com/Guid.h"

#include <span>
#include <string>
#include <string_view>

// What a component library's DllRegisterServer and DllUnregisterServer write into the registry
// stand-in (platform/registry), under the classes root of the current user:
//     CLSID\{clsid} = name
//         InprocServer32 = library path (platform::ModulePathOf of one of its functions), ThreadingModel =
//         "Apartment" ProgID = "Name.Class.1", VersionIndependentProgID = "Name.Class"
//     Name.Class.1 = name, with CLSID = {clsid}
//     Name.Class = name, with CLSID = {clsid} and CurVer = "Name.Class.1"
//     Interface\{iid} = name, with ProxyStubClsid32 = {clsid of its proxy factory}
// A component that needs more keys (control flags, verbs) writes them with platform::Registry under
// ClassesRootKey(...). Each function is one registry transaction; failures give SELFREG_E_CLASS.

struct InprocServerRegistration {
    CLSID clsid;
    std::string_view name;
    std::string_view progId;                   // with the version suffix; empty: none
    std::string_view versionIndependentProgId; // empty: none
    std::string_view threadingModel = "Apartment";
    std::span<const CATID> implementedCategories = {}; // e.g. CATID_SafeForScripting
};

// The registry key of `subkey` below the classes root ("Software\Classes\...").
std::string ClassesRootKey(std::string_view subkey);

// The result of a registry read (platform::Registry) of a registration that found nothing: `missing`
// when there is no such entry or it is not one, the HRESULT of the error when the registry could
// not be read at all (no descriptor left, say), which must not pass for something nobody
// registered.
HRESULT RegistryReadFailure(HRESULT missing);

// Replaces the class's registration (its CLSID key whole) with one that names `libraryPath`.
HRESULT RegisterInprocServer(const InprocServerRegistration& registration, std::string_view libraryPath);
// Removes the class key and its ProgIDs.
HRESULT UnregisterInprocServer(const InprocServerRegistration& registration);
// Names `proxyStubClsid` (a class of a registered library that serves IProxyFactory) as the
// marshalling class of the interface.
HRESULT RegisterProxyStub(REFIID iid, std::string_view interfaceName, REFCLSID proxyStubClsid);
HRESULT UnregisterProxyStub(REFIID iid);
