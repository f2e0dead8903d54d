#include "connector/listen/EventThread.h"

#include "connector/listen/ListenTrace.h"

void CEventThread::Deliver(IInternalConnector& control, ComBstr& packet) {
    TraceListenInfo("CEventThread::Command -- MayIContinue", 0, 5);
    control.DataReceived(packet.Get());
}
