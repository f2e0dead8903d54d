/*
 * Turns the control's dispatch events into handler calls, checking each event's argument count and
 * type. After Detach every event is answered S_OK and ignored. Any other DISPID is also answered
 * S_OK without effect.
 */
#include "app/view/VarnexEventSink.h"

#include "connector/control/VarnexDispIds.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "platform/text/AnsiText.h"

#include <string>

HRESULT CVarnexEventSink::GetTypeInfoCount(UINT* count) {
    *count = 0;
    return S_OK;
}

HRESULT CVarnexEventSink::Invoke(DISPID member, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                 UINT*) {
    if (handler_ == nullptr) {
        return S_OK;
    }
    // Null params or a count other than one fails the checks below; OnClose ignores its arguments.
    const bool oneArgument = params != nullptr && params->cArgs == 1;
    switch (member) {
    case VarnexEventDispId::OnData:
        if (oneArgument && params->rgvarg[0].vt == VT_BSTR) {
            // Read in place: the text lives as long as the call.
            const std::string data = platform::Utf16ToAnsi(ComBstr::ViewOf(params->rgvarg[0].bstrVal));
            handler_->OnConnectorData(data.c_str());
            return S_OK;
        }
        return DISP_E_TYPEMISMATCH;
    case VarnexEventDispId::OnClose:
        handler_->OnConnectorClose();
        return S_OK;
    case VarnexEventDispId::OnError: {
        if (!oneArgument) {
            return DISP_E_BADPARAMCOUNT;
        }
        ComVariant code;
        // Any variant convertible to VT_I4 is accepted, e.g. a VT_I2 or a numeric string such as
        // "12".
        if (FAILED(VariantChangeType(&code, &params->rgvarg[0], 0, VT_I4))) {
            return DISP_E_TYPEMISMATCH;
        }
        handler_->OnConnectorError(code.lVal);
        return S_OK;
    }
    default:
        return S_OK;
    }
}
