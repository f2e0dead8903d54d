/*
 * Wraps the connector control behind IDispatch. Create makes the control in-process and
 * initializes it. Advise hooks an event sink to its _IVarnexEvents connection point. Every
 * property read, property write and method call goes through the private Invoke. Until Create
 * succeeds, control_ stays empty and each call returns created_, which starts at E_UNEXPECTED and
 * afterwards holds the failed creation's HRESULT. The destructor unadvises with the stored cookie.
 */
#include "app/view/Varnex.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ConnectionPointInterfaces.h"
#include "platform/com/PersistInterfaces.h"
#include "platform/text/AnsiText.h"

#include <algorithm>

namespace {

// Returns an empty pointer when the control has no connection point container or no _IVarnexEvents
// point; callers test the pointer itself, not the HRESULT of FindConnectionPoint.
ComPtr<IConnectionPoint> EventsPoint(IDispatch& control) {
    ComPtr<IConnectionPointContainer> container;
    ComPtr<IConnectionPoint> point;
    if (SUCCEEDED(ComPtr<IDispatch>(&control).QueryInterface(&container))) {
        container->FindConnectionPoint(DIID__IVarnexEvents, &point);
    }
    return point;
}

} // namespace

CVarnex::~CVarnex() {
    // Skips the unadvise when no cookie was ever stored.
    if (control_ && cookie_ != 0) {
        if (auto point = EventsPoint(*control_)) {
            point->Unadvise(cookie_);
        }
    }
}

HRESULT CVarnex::Create() {
    ComPtr<IDispatch> control;
    created_ =
        CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid());
    if (FAILED(created_)) {
        return created_;
    }
    // The form holds no saved properties of its own, so the control starts from its defaults; the
    // start puts every setting the acquisition needs.
    ComPtr<IPersistStreamInit> persist;
    // A control without IPersistStreamInit is kept as created; created_ keeps the success code of
    // CoCreateInstance.
    if (SUCCEEDED(control.QueryInterface(&persist))) {
        created_ = persist->InitNew();
    }
    // control_ is set only after both steps succeed, so after a failed InitNew IsCreated stays
    // false.
    if (SUCCEEDED(created_)) {
        control_ = control;
    }
    return created_;
}

HRESULT CVarnex::Advise(IDispatch* sink) {
    if (!control_) {
        return created_;
    }
    auto point = EventsPoint(*control_);
    // E_NOINTERFACE when the control has no events point; on success cookie_ holds the connection
    // for the destructor.
    return point ? point->Advise(sink, &cookie_) : E_NOINTERFACE;
}

// A null value becomes an empty string; the BSTR is detached into the variant.
ComVariant CVarnex::Text(const char* value) {
    return ComVariant::FromBstr(ComBstr(platform::AnsiToUtf16(value != nullptr ? value : "")).Detach());
}

// Reverses the caller's vector in place. Call passes its by-value copy, so a caller's own list
// keeps its order.
HRESULT CVarnex::Invoke(DISPID dispid, WORD kind, std::vector<ComVariant>& arguments, ComVariant* result) {
    if (!control_) {
        return created_;
    }
    // Positional arguments travel last to first.
    std::reverse(arguments.begin(), arguments.end());
    // A property put must name its single argument DISPID_PROPERTYPUT, so cNamedArgs is 1 then.
    // Example: Call(m, {a, b}) sends {b, a} with cArgs 2 and cNamedArgs 0.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{arguments.data(), kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      static_cast<UINT>(arguments.size()), kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return control_->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr);
}

HRESULT CVarnex::PutLong(DISPID dispid, int32_t value) {
    std::vector<ComVariant> arguments{ComVariant::FromLong(value)};
    return Invoke(dispid, DISPATCH_PROPERTYPUT, arguments, nullptr);
}

HRESULT CVarnex::PutText(DISPID dispid, const char* value) {
    std::vector<ComVariant> arguments{Text(value)};
    return Invoke(dispid, DISPATCH_PROPERTYPUT, arguments, nullptr);
}

HRESULT CVarnex::PutBool(DISPID dispid, bool value) {
    std::vector<ComVariant> arguments{ComVariant::FromBool(value)};
    return Invoke(dispid, DISPATCH_PROPERTYPUT, arguments, nullptr);
}

HRESULT CVarnex::GetLong(DISPID dispid, int32_t& value) {
    std::vector<ComVariant> none;
    ComVariant result;
    HRESULT hr = Invoke(dispid, DISPATCH_PROPERTYGET, none, &result);
    if (SUCCEEDED(hr)) {
        // The control may answer in any variant type; it is coerced in place, and on any failure
        // value becomes 0.
        hr = VariantChangeType(&result, &result, 0, VT_I4);
    }
    value = SUCCEEDED(hr) ? result.lVal : 0;
    return hr;
}

HRESULT CVarnex::GetBool(DISPID dispid, bool& value) {
    std::vector<ComVariant> none;
    ComVariant result;
    HRESULT hr = Invoke(dispid, DISPATCH_PROPERTYGET, none, &result);
    if (SUCCEEDED(hr)) {
        hr = VariantChangeType(&result, &result, 0, VT_BOOL);
    }
    // A failed get or coercion reads as false.
    value = SUCCEEDED(hr) && result.boolVal != VARIANT_FALSE;
    return hr;
}

HRESULT CVarnex::Call(DISPID dispid, std::vector<ComVariant> arguments, ComVariant* result) {
    return Invoke(dispid, DISPATCH_METHOD, arguments, result);
}

plx::CAStr CVarnex::TranslateErrorNo(int32_t code) {
    ComVariant result;
    // A failed call or a non-string answer gives the same empty text as a code the connector has
    // no text for.
    if (FAILED(Call(VarnexDispId::TranslateErrorNo, {ComVariant::FromLong(code)}, &result)) ||
        result.vt != VT_BSTR) {
        return {};
    }
    return plx::CAStr(platform::Utf16ToAnsi(ComBstr::CopyOf(result.bstrVal).View()).c_str());
}
