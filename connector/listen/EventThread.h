#pragma once

#include "connector/listen/DeliveryThread.h"
#include "platform/com/ComBstr.h"

// Delivers the data queue's packets: IInternalConnector::DataReceived.
class CEventThread final : public CDeliveryThread<ComBstr> {
public:
    CEventThread(CTerminator& terminator, CQueue<ComBstr>& queue)
        : CDeliveryThread(terminator, queue, "EventThread") {}

protected:
    void Deliver(IInternalConnector& control, ComBstr& packet) override;
};
