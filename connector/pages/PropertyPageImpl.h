#pragma once

#include "connector/control/VarnexStrings.h"
#include "connector/pages/PageEvents.h"
#include "connector/pages/PageObjects.h"
#include "connector/pages/PageValues.h"
#include "connector/pages/VarnexUi.h"
#include "platform/com/ComObject.h"
#include "platform/com/PropertyPageInterfaces.h"
#include "platform/com/TaskMem.h"

#include <algorithm>
#include <utility>

// What the connector's two property pages share: the site, the controls with their advised sinks,
// the loaded and current values, the dirty protocol, Apply, and the page's window. A page
// (Derived) supplies:
//     static constexpr PageKind kKind; static constexpr int kTitleId, kDescriptionId;
//     static PageProperties Properties();
//     void AfterLoad(DISPID dispid);   // the page's own state after values were (re)loaded
//     void ShowValue(DISPID dispid);   // shows a value in the window (only while there is one)
//     void ShowLists();                // fills the window's fixed lists
// and handles its window's events (IPageEvents::OnSelected, OnTextChanged, OnClicked).
//
// Where this differs from the classic page behaviour, it keeps edits safe:
// - Apply decides once which properties were edited and writes exactly those to every control,
//   so that each control keeps its own values of everything else (its Device included);
// - a change made from outside reloads that property only when it holds no pending edit, and never
//   clears the dirty flag (the page's own puts during Apply are not reloaded at all);
// - a put that fails, or that the container vetoes, makes Apply fail and leaves the page dirty;
// - SetObjects(0, nullptr) lets go of the controls and their sinks.
template <class Derived>
class PropertyPageImpl : public ComObject<Derived, IPropertyPage, IPropertyNotifySink>, public IPageEvents {
public:
    // IPropertyPage
    HRESULT SetPageSite(IPropertyPageSite* site) override {
        if (site != nullptr && site_) {
            return E_UNEXPECTED;
        }
        site_ = ComPtr<IPropertyPageSite>(site);
        return S_OK;
    }

    HRESULT Activate(HWND parent, LPCRECT rect, BOOL) override {
        if (view_ != nullptr) {
            return E_UNEXPECTED;
        }
        const VarnexUiTable* ui = nullptr;
        HRESULT hr = LoadVarnexUi(&ui);
        if (SUCCEEDED(hr)) {
            hr = ui->createPage(Derived::kKind, parent, rect, this, &view_);
        }
        if (FAILED(hr)) {
            return hr;
        }
        self().ShowLists();
        ShowAll();
        return S_OK;
    }

    HRESULT Deactivate() override {
        if (view_ == nullptr) {
            return E_UNEXPECTED;
        }
        std::exchange(view_, nullptr)->DestroyView();
        objects_.Clear();
        return S_OK;
    }

    HRESULT GetPageInfo(PROPPAGEINFO* info) override {
        if (info == nullptr) {
            return E_POINTER;
        }
        *info = PROPPAGEINFO{sizeof(PROPPAGEINFO),
                             CoTaskMemText(VarnexString(Derived::kTitleId)),
                             PageSizeInPixels(),
                             CoTaskMemText(VarnexString(Derived::kDescriptionId)),
                             nullptr,
                             0};
        if (info->pszTitle == nullptr || info->pszDocString == nullptr) {
            CoTaskMemFree(info->pszTitle);
            CoTaskMemFree(info->pszDocString);
            *info = PROPPAGEINFO{};
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT SetObjects(ULONG count, IUnknown** objects) override {
        if (count == 0) {
            objects_.Clear();
            return S_OK;
        }
        if (objects == nullptr) {
            return E_POINTER;
        }
        HRESULT hr = objects_.Set(count, objects, static_cast<IPropertyNotifySink*>(this));
        if (SUCCEEDED(hr)) {
            hr = Reload(DISPID_UNKNOWN);
        }
        if (FAILED(hr)) {
            objects_.Clear();
            return hr;
        }
        SetDirty(false);
        return S_OK;
    }

    HRESULT Show(UINT command) override {
        if (view_ == nullptr) {
            return E_UNEXPECTED;
        }
        view_->ShowPage(command != SW_HIDE);
        return S_OK;
    }

    HRESULT Move(LPCRECT rect) override {
        if (view_ == nullptr) {
            return E_UNEXPECTED;
        }
        if (rect == nullptr) {
            return E_POINTER;
        }
        view_->MovePage(*rect);
        return S_OK;
    }

    HRESULT IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }

    HRESULT Apply() override {
        const std::vector<DISPID> edited = values_.Edited();
        applying_ = true;
        for (const ComPtr<IVarnex>& control : objects_.Controls()) {
            for (DISPID dispid : edited) {
                if (FAILED(values_.Write(*control, dispid))) {
                    applying_ = false;
                    return E_FAIL;
                }
            }
        }
        applying_ = false;
        // What the first control holds now, which may differ from what was written (a control
        // clamps a negative No. of Bytes to 0).
        if (!objects_.Empty()) {
            Reload(DISPID_UNKNOWN);
        }
        SetDirty(false);
        return S_OK;
    }

    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    // Keys reach the page's window through the toolkit, never through the frame.
    HRESULT TranslateAccelerator(MSG*) override { return S_FALSE; }

    // IPropertyNotifySink
    HRESULT OnChanged(DISPID dispid) override {
        if (applying_ || objects_.Empty()) {
            return S_OK;
        }
        for (const PageProperty& property : Derived::Properties()) {
            if ((dispid == DISPID_UNKNOWN || dispid == property.dispid) &&
                !values_.IsEdited(property.dispid)) {
                Reload(property.dispid);
            }
        }
        return S_OK;
    }
    HRESULT OnRequestEdit(DISPID) override { return S_OK; }

    // IPageEvents
    void OnViewDestroyed() override {
        view_ = nullptr;
        objects_.Clear();
    }

protected:
    PropertyPageImpl() : values_(Derived::Properties()) {}
    ~PropertyPageImpl() override {
        if (view_ != nullptr) {
            std::exchange(view_, nullptr)->DestroyView();
        }
    }

    CPageValues& Values() { return values_; }
    const CPageValues& Values() const { return values_; }
    // The window, or nullptr while the page is not active.
    IPageView* View() const { return view_; }

    // Any edit: the site hears when the page becomes dirty.
    void MarkDirty() { SetDirty(true); }
    // An edit of a text or number: dirty only when it differs from the loaded value.
    void MarkDirtyIfEdited(DISPID dispid) {
        if (values_.IsEdited(dispid)) {
            SetDirty(true);
        }
    }

private:
    Derived& self() { return static_cast<Derived&>(*this); }

    HRESULT Reload(DISPID dispid) {
        const HRESULT hr = values_.Load(*objects_.Controls().front(), dispid);
        if (FAILED(hr)) {
            return hr;
        }
        self().AfterLoad(dispid);
        if (view_ != nullptr) {
            if (dispid == DISPID_UNKNOWN) {
                ShowAll();
            } else {
                self().ShowValue(dispid);
            }
        }
        return S_OK;
    }

    void ShowAll() {
        for (const PageProperty& property : Derived::Properties()) {
            self().ShowValue(property.dispid);
        }
    }

    void SetDirty(bool dirty) {
        if (dirty_ == dirty) {
            return;
        }
        dirty_ = dirty;
        if (site_) {
            site_->OnStatusChange(dirty ? PROPPAGESTATUS_DIRTY : PROPPAGESTATUS_VALIDATE);
        }
    }

    // The page is 271 x 136 dialog units; in pixels at the usual base units of a dialog font
    // (6 x 13 pixels for 4 x 8 units). The frame sizes itself by the window's own size anyway.
    static SIZE PageSizeInPixels() { return SIZE{271 * 6 / 4, 136 * 13 / 8}; }

    ComPtr<IPropertyPageSite> site_;
    CPageObjects objects_;
    CPageValues values_;
    IPageView* view_ = nullptr;
    bool dirty_ = false;
    bool applying_ = false;
};
