#pragma once

#include "connector/listen/DeliveryThread.h"
#include "connector/listen/PacketQueue.h"

// Delivers the data queue's packets: every packet queued so far (up to kBatchLimit) in one
// IInternalConnector::DataReceivedBatch, so that the host's thread raises their OnData events one
// after the other. The next batch waits until the host has taken this one.
class CEventThread final : public CDeliveryThread<ComBstr> {
public:
    CEventThread(CTerminator& terminator, CPacketQueue& queue)
        : CDeliveryThread(terminator, queue, "EventThread") {}

protected:
    static constexpr size_t kBatchLimit = 256;

    void Deliver(IInternalConnector& control, std::vector<ComBstr>& packets) override;
    size_t BatchLimit() const override { return kBatchLimit; }
};
