#pragma once

#include "platform/com/Guid.h"

// The class of the proxy/stub library that makes IInternalConnector proxies.
inline constexpr CLSID CLSID_InternalConnectorProxyFactory{
    0x13431B6D, 0x06C3, 0x4473, {0xAF, 0x35, 0x65, 0x4D, 0x3E, 0x64, 0xA6, 0x1A}};
