#pragma once

#include "connector/listen/DWORDArray.h"
#include "connector/listen/DeliveryThread.h"

// Delivers the state queue's line states as VT_ARRAY | VT_I4: IInternalConnector::OnStatusChange.
class CStateThread final : public CDeliveryThread<CDWORDArray> {
public:
    CStateThread(CTerminator& terminator, CQueue<CDWORDArray>& queue)
        : CDeliveryThread(terminator, queue, "StateThread") {}

protected:
    void Deliver(IInternalConnector& control, std::vector<CDWORDArray>& reports) override;
};
