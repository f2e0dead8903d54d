/*
 * The error delivery thread over an HRESULT queue. It keeps the base's limit of one item per
 * delivery and traces under the name ErrorThread.
 */
#pragma once

#include "connector/listen/DeliveryThread.h"

// Delivers the error queue's receive errors: IInternalConnector::OnError.
class CErrorThread final : public CDeliveryThread<HRESULT> {
public:
    CErrorThread(CTerminator& terminator, CQueue<HRESULT>& queue)
        : CDeliveryThread(terminator, queue, "ErrorThread") {}

protected:
    void Deliver(IInternalConnector& control, std::vector<HRESULT>& errors) override;
};
