#pragma once

#include "connector/control/IInternalConnector.h"
#include "platform/com/ComObject.h"

#include <atomic>

// What the delivery threads of one listen session hold proxies of, in place of the control itself:
// it forwards their calls to the control (on the control's thread) and holds no reference on it, so
// a host that drops a listening control still brings it to its final release, which closes it and
// so ends listen mode. The control revokes the link when the session has stopped.
class CInternalConnectorLink final : public ComObject<CInternalConnectorLink, IInternalConnector> {
public:
    void Attach(IInternalConnector& control) { control_ = &control; }
    void Revoke() { control_ = nullptr; }

    HRESULT DataReceived(BSTR Data) override;
    HRESULT OnClose() override;
    HRESULT OnError(LONG hr) override;
    HRESULT OnStatusChange(VARIANT vStates) override;
    HRESULT DataReceivedBatch(ULONG count, BSTR* packets) override;

private:
    std::atomic<IInternalConnector*> control_{nullptr};
};
