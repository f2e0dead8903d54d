/*
 * Hands each queued state report to the control as a VARIANT, in queue order.
 */
#include "connector/listen/StateThread.h"

#include "platform/com/ComVariant.h"

void CStateThread::Deliver(IInternalConnector& control, std::vector<CDWORDArray>& reports) {
    for (CDWORDArray& states : reports) {
        ComVariant variant;
        // A report that fails to convert is skipped, and the rest are still delivered.
        if (SUCCEEDED(states.ToVariant(&variant))) {
            control.OnStatusChange(variant);
        }
    }
}
