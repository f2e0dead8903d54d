#pragma once

#include "platform/com/Unknown.h"

// Creating objects by class id, through the class registration in the registry stand-in.
//
// How a component library plugs in. A component library is a shared library that exports exactly
// these four functions (extern "C", everything else hidden with -fvisibility=hidden):
//     HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);  // IClassFactory per class
//     HRESULT DllCanUnloadNow();       // S_OK when ModuleLockCount() (ComObject.h) is 0, else S_FALSE
//     HRESULT DllRegisterServer();     // RegisterInprocServer (ComponentRegistration.h) with its own
//     HRESULT DllUnregisterServer();   // path (platform::ModulePathOf), and UnregisterInprocServer
// `regsvr <library>` (and `regsvr -u <library>`) calls the last two. A host then creates an object:
//     CoInitialize(nullptr);
//     CLSID clsid;  CLSIDFromProgID(u"Varnex2.Varnex2", &clsid);
//     ComPtr<IDispatch> control;
//     CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid());
// CoCreateInstance reads "CLSID\{clsid}\InprocServer32" for the library path, loads the library once
// per process (it stays loaded), asks DllGetClassObject for the class factory and creates the object
// in the calling thread's apartment.

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// The standard Global Interface Table (GlobalInterfaceTable.h), created by CoCreateInstance.
inline constexpr CLSID CLSID_StdGlobalInterfaceTable{
    0x00000323, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// CO_E_NOTINITIALIZED before CoInitialize, REGDB_E_CLASSNOTREG for a class that is not registered,
// CO_E_DLLNOTFOUND when its library does not load, CO_E_ERRORINDLL when it lacks DllGetClassObject,
// otherwise what the library's class factory answers.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** object);

// The class id registered for a ProgID ("Name.Class" or "Name.Class.1"); CO_E_CLASSSTRING when none.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
