/*
 * Builds the property-frame dialog and runs its pages. AddPage creates each page class in-process,
 * gives it its own site and the objects, reads its info, then activates it into a panel that
 * becomes a notebook tab. Each site's status callback runs UpdateApply, which enables Apply while
 * any page reports dirty. OK applies the dirty pages and closes only when all succeed, and Apply
 * applies them and refreshes the button. The destructor detaches every site before it deactivates
 * and releases the pages.
 */
#include "platform/propframe/PropertyFrameDialog.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/TaskMem.h"
#include "platform/propframe/WxText.h"

#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr int kGap = 5;

} // namespace

CPropertyFrameDialog::CPropertyFrameDialog(wxWindow* owner, const wxString& caption)
    : CKeyboardDialog(owner, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE),
      notebook_(new wxNotebook(this, wxID_ANY)), apply_(new wxButton(this, wxID_APPLY, "&Apply")) {
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, "OK"), wxSizerFlags().Border(wxLEFT, kGap));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), wxSizerFlags().Border(wxLEFT, kGap));
    buttons->Add(apply_, wxSizerFlags().Border(wxLEFT, kGap));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(notebook_, wxSizerFlags(1).Expand().Border(wxALL, kGap * 2));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, kGap * 2));
    SetSizer(top);
    // Apply starts disabled, since no page is dirty until one reports a status change through its
    // site.
    apply_->Disable();

    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // OK ends the dialog with wxID_OK only when every dirty page applied; after a failure
            // the dialog stays open on the failing page.
            if (ApplyDirtyPages()) {
                EndModal(wxID_OK);
            }
        },
        wxID_OK);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // A failure here needs nothing more than what ApplyDirtyPages already did; UpdateApply
            // then shows whether any page is still dirty.
            ApplyDirtyPages();
            UpdateApply();
        },
        wxID_APPLY);
}

CPropertyFrameDialog::~CPropertyFrameDialog() {
    for (FramePage& entry : pages_) {
        // Detaching first means a page that outlives the dialog can no longer reach UpdateApply on
        // a destroyed dialog through its site's callback.
        entry.site->Detach();
        // Only pages whose Activate succeeded are deactivated; an entry kept after a failed
        // AddPage still has active false.
        if (entry.active) {
            entry.page->Deactivate();
        }
        entry.page->SetObjects(0, nullptr);
        entry.page->SetPageSite(nullptr);
    }
}

HRESULT CPropertyFrameDialog::AddPages(ULONG objectCount, IUnknown** objects, ULONG pageCount,
                                       const CLSID* pages) {
    for (ULONG i = 0; i < pageCount; ++i) {
        if (const HRESULT hr = AddPage(objectCount, objects, pages[i]); FAILED(hr)) {
            return hr;
        }
    }
    Fit();
    CentreOnParent();
    return S_OK;
}

HRESULT CPropertyFrameDialog::AddPage(ULONG objectCount, IUnknown** objects, const CLSID& clsid) {
    ComPtr<IPropertyPage> page;
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.ReceiveVoid());
    if (FAILED(hr)) {
        return hr;
    }
    // The entry is stored before the calls below so that a page that fails later is still torn
    // down by the destructor; each page gets its own site, whose callback refreshes Apply.
    pages_.push_back({page, CPropertyFrameSite::Create([this] { UpdateApply(); })});
    FramePage& entry = pages_.back();
    hr = page->SetPageSite(entry.site.Get());
    if (SUCCEEDED(hr)) {
        hr = page->SetObjects(objectCount, objects);
    }
    PROPPAGEINFO info{};
    if (SUCCEEDED(hr)) {
        hr = page->GetPageInfo(&info);
    }
    if (FAILED(hr)) {
        return hr;
    }
    const wxString title = ToWx(info.pszTitle != nullptr ? info.pszTitle : u"");
    // The info strings are task memory the page allocated; only the title is kept, and it is
    // converted before all three are freed.
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);

    auto* panel = new wxPanel(notebook_);
    // The panel is offered the size the page asked for in its info.
    const RECT rect{0, 0, info.size.cx, info.size.cy};
    hr = page->Activate(static_cast<wxWindow*>(panel), &rect, TRUE);
    if (FAILED(hr)) {
        panel->Destroy();
        return hr;
    }
    entry.active = true;
    page->Show(SW_SHOW);
    // The page's window sizes itself; the tab takes its size.
    if (!panel->GetChildren().empty()) {
        panel->SetMinSize(panel->GetChildren().front()->GetSize());
    }
    notebook_->AddPage(panel, title);
    return S_OK;
}

bool CPropertyFrameDialog::ApplyDirtyPages() {
    for (size_t i = 0; i < pages_.size(); ++i) {
        // IsPageDirty gives S_OK for a dirty page; && stops at a clean page, so Apply is called
        // only on dirty ones.
        if (pages_[i].page->IsPageDirty() == S_OK && FAILED(pages_[i].page->Apply())) {
            notebook_->SetSelection(i);
            UpdateApply();
            return false;
        }
    }
    return true;
}

void CPropertyFrameDialog::UpdateApply() {
    bool dirty = false;
    for (const FramePage& entry : pages_) {
        dirty = dirty || entry.page->IsPageDirty() == S_OK;
    }
    apply_->Enable(dirty);
}
