#include "connector/control/VarnexEventSender.h"

#include "connector/control/ControlTrace.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBoundary.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"

namespace {

// Calls one sink with its own copy of the argument. A copy that cannot be made is not sent: the
// sink would see another value than the event's.
HRESULT InvokeSink(IDispatch& sink, DISPID dispid, const VARIANT* argument) {
    ComVariant copy;
    if (argument != nullptr) {
        const HRESULT hr = VariantCopy(&copy, argument);
        if (FAILED(hr)) {
            return hr;
        }
    }
    DISPPARAMS parameters{argument != nullptr ? &copy : nullptr, nullptr, argument != nullptr ? 1u : 0u, 0};
    sink.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                nullptr);
    return S_OK;
}

void TraceUndelivered(HRESULT hr) {
    kControlTrace.write("CProxy_IVarnexEvents::Fire -- event not delivered!", -1, false, hr,
                        kControlTrace.errorType, kControlTrace.errorLevel);
}

} // namespace

void CProxy_IVarnexEvents::Fire_OnData(BSTR data) const {
    // Borrowed: every sink gets a copy of its own, made whole with the packet's full length.
    VARIANT packet;
    VariantInit(&packet);
    packet.vt = VT_BSTR;
    packet.bstrVal = data;
    Fire(VarnexEventDispId::OnData, &packet);
}

void CProxy_IVarnexEvents::Fire_OnClose() const {
    Fire(VarnexEventDispId::OnClose, nullptr);
}

void CProxy_IVarnexEvents::Fire_OnError(LONG hr) const {
    const ComVariant error = ComVariant::FromLong(hr);
    Fire(VarnexEventDispId::OnError, &error);
}

void CProxy_IVarnexEvents::Fire_OnStatusChange(const VARIANT& states) const {
    Fire(VarnexEventDispId::OnStatusChange, &states);
}

void CProxy_IVarnexEvents::Fire(DISPID dispid, const VARIANT* argument) const {
    std::vector<ComPtr<IDispatch>> sinks;
    HRESULT hr = ComBoundary([&] {
        sinks = point_.Sinks<IDispatch>();
        return S_OK;
    });
    if (FAILED(hr)) {
        TraceUndelivered(hr);
        return;
    }
    // A sink that fails or throws does not keep the event from the sinks after it.
    for (const auto& sink : sinks) {
        hr = ComBoundary([&] { return InvokeSink(*sink, dispid, argument); });
        if (FAILED(hr)) {
            TraceUndelivered(hr);
        }
    }
}
