/*
 * Hands out IInternalConnector proxies over a channel. Only IInternalConnector or IUnknown is
 * served, and the object is created under ComBoundary.
 */
#include "connector/proxy/InternalConnectorProxyFactory.h"

#include "connector/proxy/InternalConnectorProxy.h"
#include "platform/com/ComBoundary.h"

HRESULT CInternalConnectorProxyFactory::CreateProxy(IProxyChannel* channel, REFIID riid, void** proxy) {
    if (channel == nullptr || proxy == nullptr) {
        return E_POINTER;
    }
    *proxy = nullptr;
    if (riid != IID_IInternalConnector && riid != IID_IUnknown) {
        return E_NOINTERFACE;
    }
    return ComBoundary([&] { return CInternalConnectorProxy::Create(channel)->QueryInterface(riid, proxy); });
}
