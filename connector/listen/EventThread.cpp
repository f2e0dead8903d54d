/*
 * Delivers batches of packets and sets the next batch limit from how long the host took for each
 * batch.
 */
#include "connector/listen/EventThread.h"

#include "connector/listen/ListenTrace.h"

#include <algorithm>
#include <vector>

void CEventThread::Deliver(IInternalConnector& control, std::vector<ComBstr>& packets) {
    TraceListenInfo("CEventThread::Command -- MayIContinue", 0, 5);
    // Raw BSTRs for the call. The packets vector still owns them until the delivery returns.
    std::vector<BSTR> batch;
    batch.reserve(packets.size());
    for (const ComBstr& packet : packets) {
        batch.push_back(packet.Get());
    }
    const auto start = std::chrono::steady_clock::now();
    control.DataReceivedBatch(static_cast<ULONG>(batch.size()), batch.data());
    batchLimit_ = NextBatchLimit(
        batchLimit_, batch.size(),
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start));
}

size_t CEventThread::NextBatchLimit(size_t limit, size_t delivered, std::chrono::microseconds took) {
    // A slow batch shrinks the limit. For example, 4 packets taking 20000 µs is 5000 µs each, so
    // the limit becomes 10000 / 5000 = 2.
    if (took > kBatchTime) {
        // As many as would have fitted, at the pace of this batch.
        const auto perPacket = took / static_cast<int64_t>(delivered);
        return std::clamp<size_t>(
            static_cast<size_t>(kBatchTime / std::max(perPacket, std::chrono::microseconds(1))), 1,
            kMaxBatch);
    }
    // Quick handlers: grow while full batches stay well inside the time.
    if (delivered == limit && took < kBatchTime / 2) {
        return std::min(limit * 2, kMaxBatch);
    }
    return limit;
}
