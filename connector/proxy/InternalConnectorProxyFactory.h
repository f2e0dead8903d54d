#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"

// Makes the proxies of IInternalConnector for the object model's marshalling.
class CInternalConnectorProxyFactory final : public ComObject<CInternalConnectorProxyFactory, IProxyFactory> {
public:
    HRESULT CreateProxy(IProxyChannel* channel, REFIID riid, void** proxy) override;
};
