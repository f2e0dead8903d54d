#pragma once

#include "platform/com/Unknown.h"

// The four entry points of a component library (see ClassRegistry.h), declared with default
// visibility so that they stay exported when the library is built with -fvisibility=hidden. A
// component library includes this header and defines all four.
#define COMPONENT_EXPORT extern "C" __attribute__((visibility("default")))

COMPONENT_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
COMPONENT_EXPORT HRESULT DllCanUnloadNow();
COMPONENT_EXPORT HRESULT DllRegisterServer();
COMPONENT_EXPORT HRESULT DllUnregisterServer();
