/*
 * Passes each delivered error to the control's OnError in queue order.
 */
#include "connector/listen/ErrorThread.h"

void CErrorThread::Deliver(IInternalConnector& control, std::vector<HRESULT>& errors) {
    for (const HRESULT error : errors) {
        control.OnError(error);
    }
}
