#include "controls/ResizingFormView.h"

#include "controls/AnchoredChildren.h"

#include <wx/toplevel.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CResizingFormView, wxScrolledWindow);

namespace {

// Scrolling steps in pixels; the scroll bars' presence does not depend on them.
constexpr int scrollStep = 10;

} // namespace

CResizingFormView::CResizingFormView(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& formSize, long style) {
    Create(parent, id, pos, formSize, style);
}

bool CResizingFormView::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& formSize,
                               long style, const wxString& name) {
    initialised_ = false;
    if (!wxScrolledWindow::Create(parent, id, pos, formSize, style, name)) {
        return false;
    }
    formSize_ = GetSize();
    SetScrollRate(scrollStep, scrollStep);
    Bind(wxEVT_SIZE, &CResizingFormView::OnSize, this);
    return true;
}

void CResizingFormView::OnInitialUpdate() {
    if (wxWindow* frame = wxGetTopLevelParent(this); frame != nullptr && frame != this) {
        frame->Layout();
    }
    ResizeParentToFit(false);
    layout_.SetMinimum(formSize_);
    layout_.SetReference(formSize_);
    SetVirtualSize(formSize_);
    initialised_ = true;
}

void CResizingFormView::ResizeParentToFit(bool shrinkOnly) {
    wxWindow* frame = wxGetTopLevelParent(this);
    if (frame == nullptr || frame == this) {
        return;
    }
    const wxSize current = GetSize();
    wxSize target = formSize_;
    if (shrinkOnly) {
        target = wxSize(std::min(current.x, target.x), std::min(current.y, target.y));
    }
    frame->SetClientSize(frame->GetClientSize() + (target - current));
}

void CResizingFormView::ScrollWindow(int dx, int dy, const wxRect* rect) {
    wxScrolledWindow::ScrollWindow(dx, dy, rect);
    childrenScrolledBy_ += wxPoint(dx, dy);
}

void CResizingFormView::AdjustScrollbars() {
    wxScrolledWindow::AdjustScrollbars();
    // Not here: the toolkit may be laying the view out, and children scrolled in the middle of
    // that keep the clip of their old place, so what the toolkit paints for them stays cut off.
    CallAfter([this] { FollowScrollPosition(); });
}

void CResizingFormView::FollowScrollPosition() {
    // A view that grows takes its scroll position back to what is left to scroll, to 0 once the
    // bars go, without moving the children: they would stay scrolled away, the left and top of
    // the form cut off, with no bar left to scroll them back.
    wxPoint start;
    wxPoint step;
    GetViewStart(&start.x, &start.y);
    GetScrollPixelsPerUnit(&step.x, &step.y);
    const wxPoint wanted(-start.x * step.x, -start.y * step.y);
    if (wanted == childrenScrolledBy_) {
        return;
    }
    const wxPoint correction = wanted - childrenScrolledBy_;
    ScrollWindow(correction.x, correction.y);
}

void CResizingFormView::OnSize(wxSizeEvent& event) {
    event.Skip();
    if (!initialised_) {
        return;
    }
    const auto* frame = dynamic_cast<const wxTopLevelWindow*>(wxGetTopLevelParent(this));
    if (frame != nullptr && frame->IsIconized()) {
        return;
    }
    CAnchoredChildren children(*this);
    layout_.Resize(GetClientSize(), children);
    // Scroll bars show exactly while the view is smaller than the form.
    SetVirtualSize(layout_.Reference());
}
