#include "connector/proxy/InternalConnectorProxy.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

HRESULT CInternalConnectorProxy::DataReceived(BSTR Data) {
    ComBstr packet = ComBstr::CopyOf(Data);
    return CallThroughChannel<IInternalConnector>(
        *channel_, [&](IInternalConnector* control) { return control->DataReceived(packet.Get()); });
}

HRESULT CInternalConnectorProxy::OnClose() {
    return CallThroughChannel<IInternalConnector>(
        *channel_, [](IInternalConnector* control) { return control->OnClose(); });
}

HRESULT CInternalConnectorProxy::OnError(LONG hr) {
    return CallThroughChannel<IInternalConnector>(
        *channel_, [hr](IInternalConnector* control) { return control->OnError(hr); });
}

HRESULT CInternalConnectorProxy::OnStatusChange(VARIANT vStates) {
    ComVariant states = ComVariant::CopyOf(vStates);
    return CallThroughChannel<IInternalConnector>(
        *channel_, [&](IInternalConnector* control) { return control->OnStatusChange(states); });
}
