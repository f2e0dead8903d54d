/*
 * Each forwarding call loads the attached control once and uses that same value for both the null
 * check and the call, so a Revoke in between cannot leave the call with a null pointer. A link
 * that was revoked, or never attached, answers kSessionEnded.
 */
#include "connector/control/InternalConnectorLink.h"

namespace {

// The result of a call that arrives after its session ended.
constexpr HRESULT kSessionEnded = CO_E_OBJNOTCONNECTED;

} // namespace

HRESULT CInternalConnectorLink::DataReceived(BSTR Data) {
    IInternalConnector* control = control_.load();
    return control != nullptr ? control->DataReceived(Data) : kSessionEnded;
}

// The count and the packet array go to the control as they are; nothing here checks one against
// the other.
HRESULT CInternalConnectorLink::DataReceivedBatch(ULONG count, BSTR* packets) {
    IInternalConnector* control = control_.load();
    return control != nullptr ? control->DataReceivedBatch(count, packets) : kSessionEnded;
}

HRESULT CInternalConnectorLink::OnClose() {
    IInternalConnector* control = control_.load();
    return control != nullptr ? control->OnClose() : kSessionEnded;
}

HRESULT CInternalConnectorLink::OnError(LONG hr) {
    IInternalConnector* control = control_.load();
    return control != nullptr ? control->OnError(hr) : kSessionEnded;
}

HRESULT CInternalConnectorLink::OnStatusChange(VARIANT vStates) {
    IInternalConnector* control = control_.load();
    return control != nullptr ? control->OnStatusChange(vStates) : kSessionEnded;
}
