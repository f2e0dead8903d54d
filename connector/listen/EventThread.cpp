#include "connector/listen/EventThread.h"

#include "connector/listen/ListenTrace.h"

#include <vector>

void CEventThread::Deliver(IInternalConnector& control, std::vector<ComBstr>& packets) {
    TraceListenInfo("CEventThread::Command -- MayIContinue", 0, 5);
    std::vector<BSTR> batch;
    batch.reserve(packets.size());
    for (const ComBstr& packet : packets) {
        batch.push_back(packet.Get());
    }
    control.DataReceivedBatch(static_cast<ULONG>(batch.size()), batch.data());
}
