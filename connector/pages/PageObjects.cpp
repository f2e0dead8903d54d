/*
 * Holds the IVarnex controls a property page edits and advises a property-notification sink on
 * each through its connection point. Each advise cookie sits at the same index as its control, so
 * Clear can unadvise them. A failing Set leaves nothing held.
 */
#include "connector/pages/PageObjects.h"

namespace {

HRESULT FindPropertyNotify(IVarnex& control, ComPtr<IConnectionPoint>& point) {
    ComPtr<IConnectionPointContainer> container;
    HRESULT hr = control.QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid());
    if (SUCCEEDED(hr)) {
        hr = container->FindConnectionPoint(IID_IPropertyNotifySink, &point);
    }
    return hr;
}

} // namespace

HRESULT CPageObjects::Set(ULONG count, IUnknown** objects, IPropertyNotifySink* sink) {
    // Drops and unadvises any earlier set first, so a repeated call never leaves earlier advises
    // behind.
    Clear();
    for (ULONG i = 0; i < count; ++i) {
        if (objects[i] == nullptr) {
            Clear();
            return E_POINTER;
        }
        ComPtr<IVarnex> control;
        HRESULT hr = objects[i]->QueryInterface(IID_IVarnex, control.ReceiveVoid());
        ComPtr<IConnectionPoint> point;
        if (SUCCEEDED(hr)) {
            hr = FindPropertyNotify(*control, point);
        }
        DWORD cookie = 0;
        if (SUCCEEDED(hr)) {
            hr = point->Advise(sink, &cookie);
        }
        // Any failure unadvises the controls taken so far, so the call is all or nothing.
        if (FAILED(hr)) {
            Clear();
            return hr;
        }
        controls_.push_back(std::move(control));
        cookies_.push_back(cookie);
    }
    return S_OK;
}

void CPageObjects::Clear() {
    for (size_t i = 0; i < controls_.size(); ++i) {
        ComPtr<IConnectionPoint> point;
        // The connection point is looked up again rather than stored; if that lookup fails, the
        // cookie is dropped without an unadvise.
        if (SUCCEEDED(FindPropertyNotify(*controls_[i], point))) {
            point->Unadvise(cookies_[i]);
        }
    }
    controls_.clear();
    cookies_.clear();
}
