#include "connector/listen/StateThread.h"

#include "platform/com/ComVariant.h"

void CStateThread::Deliver(IInternalConnector& control, CDWORDArray& states) {
    ComVariant variant;
    if (SUCCEEDED(states.ToVariant(&variant))) {
        control.OnStatusChange(variant);
    }
}
