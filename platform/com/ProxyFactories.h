#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/Marshal.h"

// The proxy factory for an interface: the class registered as the interface's proxy/stub class
// ("Interface\{iid}\ProxyStubClsid32"), created once per process from its library and kept.
// REGDB_E_IIDNOTREG when the interface has none.
HRESULT FindProxyFactory(REFIID iid, IProxyFactory** factory);
