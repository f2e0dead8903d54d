#include "connector/listen/ErrorThread.h"

void CErrorThread::Deliver(IInternalConnector& control, HRESULT& error) {
    control.OnError(error);
}
