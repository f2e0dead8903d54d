#include "connector/listen/Listener.h"

#include "connector/listen/ListenTrace.h"

CListener::CListener(CIoHolder& device)
    : receiver_(terminator_, device, data_, errors_, states_), eventThread_(terminator_, data_),
      errorThread_(terminator_, errors_), stateThread_(terminator_, states_) {}

CListener::~CListener() {
    Stop(false);
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&receiver_, &eventThread_, &errorThread_, &stateThread_}) {
        thread->WaitForEnd();
    }
}

HRESULT CListener::Start(Streams streams, ReceiveSettings settings) {
    eventThread_.SetStream(std::move(streams.data));
    errorThread_.SetStream(std::move(streams.error));
    stateThread_.SetStream(std::move(streams.state));
    receiver_.SetSettings(std::move(settings));
    const HRESULT hr = StartThreads();
    if (FAILED(hr)) {
        TraceListenError("CConnector::StartListen -- Could not start listen mode!", hr);
        Stop(false);
    }
    return hr;
}

HRESULT CListener::StartThreads() {
    HRESULT hr = receiver_.StartThread();
    TraceListenInfo("CConnector::StartListen -- StartThread", hr, 1);
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&eventThread_, &errorThread_, &stateThread_}) {
        if (SUCCEEDED(hr)) {
            hr = thread->StartThread();
        }
    }
    for (CBasicThread* thread :
         std::initializer_list<CBasicThread*>{&eventThread_, &errorThread_, &stateThread_}) {
        if (SUCCEEDED(hr)) {
            hr = thread->WaitUntilStarted(kStartTimeoutMs);
        }
    }
    return hr;
}

void CListener::Stop(bool fromDelivery) {
    terminator_.TerminateAll(fromDelivery);
    data_.Clear();
    errors_.Clear();
    states_.Clear();
}
