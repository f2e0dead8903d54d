#pragma once

#include "connector/listen/DeliveryThread.h"
#include "connector/listen/PacketQueue.h"

#include <chrono>

// Delivers the data queue's packets: the packets queued so far (up to the batch limit) in one
// IInternalConnector::DataReceivedBatch, so that the host's thread raises their OnData events one
// after the other. The next batch waits until the host has taken this one.
//
// A batch holds the host's thread for as long as its handlers run, and the host's loop turns
// (repaints, answers the operator) only between batches: the limit follows how long the host took
// for the last one, so that a batch takes about kBatchTime, one packet for a slow handler and up to
// kMaxBatch for a fast one.
class CEventThread final : public CDeliveryThread<ComBstr> {
public:
    CEventThread(CTerminator& terminator, CPacketQueue& queue)
        : CDeliveryThread(terminator, queue, "EventThread") {}

    static constexpr size_t kMaxBatch = 256;
    static constexpr std::chrono::microseconds kBatchTime{10000};

    // The next limit after `delivered` packets took the host `took`.
    static size_t NextBatchLimit(size_t limit, size_t delivered, std::chrono::microseconds took);

protected:
    void Deliver(IInternalConnector& control, std::vector<ComBstr>& packets) override;
    size_t BatchLimit() const override { return batchLimit_; }

private:
    size_t batchLimit_ = 1; // delivery thread
};
