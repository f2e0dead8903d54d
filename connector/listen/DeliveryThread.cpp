/*
 * Gives each delivery thread an apartment of its own. At start it unmarshals the control's proxy
 * from a stream, and at the end it releases both. A stream that was never used is freed together
 * with its marshal data.
 */
#include "connector/listen/DeliveryThread.h"

#include "connector/listen/ListenTrace.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/Marshal.h"

CDeliveryThreadBase::~CDeliveryThreadBase() {
    ReleaseStream();
}

void CDeliveryThreadBase::SetStream(ComPtr<IStream> stream) {
    ReleaseStream();
    stream_ = std::move(stream);
}

void CDeliveryThreadBase::ReleaseStream() {
    if (stream_) {
        // Frees the marshalled data that the stream holds before the stream itself is dropped.
        CoReleaseMarshalData(stream_.Get());
        stream_ = nullptr;
    }
}

HRESULT CDeliveryThreadBase::PreCommand() {
    // No message box from a worker thread: the failure is traced and StartListen returns it.
    HRESULT hr = CoInitialize(nullptr);
    // Recorded so that PostCommand uninitializes only an apartment that this start made.
    comInitialized_ = SUCCEEDED(hr);
    if (FAILED(hr)) {
        TraceListenError((name_ + " -- Bad Carma").c_str(), hr);
        ReleaseStream();
        return hr;
    }
    if (!stream_) {
        hr = E_UNEXPECTED;
    } else {
        // Detach leaves stream_ empty, because the call itself releases the stream.
        hr = CoGetInterfaceAndReleaseStream(stream_.Detach(), IID_IInternalConnector, control_.ReceiveVoid());
    }
    if (FAILED(hr)) {
        TraceListenError((name_ + " -- Bad Carma, CoGetInterfaceAndReleaseStream").c_str(), hr);
    }
    return hr;
}

void CDeliveryThreadBase::PostCommand() {
    control_ = nullptr;
    if (comInitialized_) {
        comInitialized_ = false;
        CoUninitialize();
    }
}
