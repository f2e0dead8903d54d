#include "connector/control/VarnexEventSender.h"

#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"

void CProxy_IVarnexEvents::Fire_OnData(BSTR data) const {
    const ComVariant packet = ComVariant::FromBstr(ComBstr::CopyOf(data).Detach());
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
    for (const auto& sink : point_.Sinks<IDispatch>()) {
        ComVariant copy;
        if (argument != nullptr) {
            VariantCopy(&copy, argument);
        }
        DISPPARAMS parameters{argument != nullptr ? &copy : nullptr, nullptr, argument != nullptr ? 1u : 0u,
                              0};
        sink->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &parameters, nullptr, nullptr,
                     nullptr);
    }
}
