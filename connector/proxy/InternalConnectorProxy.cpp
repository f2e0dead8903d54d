#include "connector/proxy/InternalConnectorProxy.h"

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

#include <vector>

HRESULT CInternalConnectorProxy::DataReceived(BSTR Data) {
    ComBstr packet = ComBstr::CopyOf(Data);
    return CallThroughChannel<IInternalConnector>(
        *channel_, [&](IInternalConnector* control) { return control->DataReceived(packet.Get()); });
}

HRESULT CInternalConnectorProxy::DataReceivedBatch(ULONG count, BSTR* packets) {
    std::vector<ComBstr> copies;
    std::vector<BSTR> batch;
    copies.reserve(count);
    batch.reserve(count);
    for (ULONG i = 0; i < count; ++i) {
        batch.push_back(copies.emplace_back(ComBstr::CopyOf(packets[i])).Get());
    }
    return CallThroughChannel<IInternalConnector>(*channel_, [&](IInternalConnector* control) {
        return control->DataReceivedBatch(count, batch.data());
    });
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
