#pragma once

#include "connector/control/IInternalConnector.h"
#include "platform/com/ComObject.h"
#include "platform/com/Marshal.h"

// The proxy of IInternalConnector that a delivery thread holds: each call copies its arguments
// whole (a packet with NULs, a state array) and runs on the control's own thread while the
// calling thread waits.
class CInternalConnectorProxy final : public ComObject<CInternalConnectorProxy, IInternalConnector> {
public:
    explicit CInternalConnectorProxy(IProxyChannel* channel) : channel_(channel) {}

    HRESULT DataReceived(BSTR Data) override;
    HRESULT OnClose() override;
    HRESULT OnError(LONG hr) override;
    HRESULT OnStatusChange(VARIANT vStates) override;
    HRESULT DataReceivedBatch(ULONG count, BSTR* packets) override;

private:
    ComPtr<IProxyChannel> channel_;
};
