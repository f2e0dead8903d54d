#include "connector/proxy/InternalConnectorProxy.h"

#include "platform/com/ComBoundary.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

#include <vector>

// Each method is a boundary twice over: the delivery thread calls it, and the call runs the
// control's method on the host's thread. A copy that cannot be made fails the call rather than
// handing the control an empty packet or state array.

HRESULT CInternalConnectorProxy::DataReceived(BSTR Data) {
    return ComBoundary([&] {
        ComBstr packet = ComBstr::CopyOf(Data);
        if (Data != nullptr && packet.Get() == nullptr) {
            return E_OUTOFMEMORY;
        }
        return CallThroughChannel<IInternalConnector>(
            *channel_, [&](IInternalConnector* control) { return control->DataReceived(packet.Get()); });
    });
}

HRESULT CInternalConnectorProxy::DataReceivedBatch(ULONG count, BSTR* packets) {
    return ComBoundary([&] {
        std::vector<ComBstr> copies;
        std::vector<BSTR> batch;
        copies.reserve(count);
        batch.reserve(count);
        for (ULONG i = 0; i < count; ++i) {
            batch.push_back(copies.emplace_back(ComBstr::CopyOf(packets[i])).Get());
            if (packets[i] != nullptr && batch.back() == nullptr) {
                return E_OUTOFMEMORY;
            }
        }
        return CallThroughChannel<IInternalConnector>(*channel_, [&](IInternalConnector* control) {
            return control->DataReceivedBatch(count, batch.data());
        });
    });
}

HRESULT CInternalConnectorProxy::OnClose() {
    return ComBoundary([&] {
        return CallThroughChannel<IInternalConnector>(
            *channel_, [](IInternalConnector* control) { return control->OnClose(); });
    });
}

HRESULT CInternalConnectorProxy::OnError(LONG hr) {
    return ComBoundary([&] {
        return CallThroughChannel<IInternalConnector>(
            *channel_, [hr](IInternalConnector* control) { return control->OnError(hr); });
    });
}

HRESULT CInternalConnectorProxy::OnStatusChange(VARIANT vStates) {
    return ComBoundary([&] {
        ComVariant states;
        const HRESULT hr = VariantCopy(&states, &vStates);
        if (FAILED(hr)) {
            return hr;
        }
        return CallThroughChannel<IInternalConnector>(
            *channel_, [&](IInternalConnector* control) { return control->OnStatusChange(states); });
    });
}
