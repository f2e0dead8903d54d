#include "controls/ResizingDialog.h"

#include "controls/AnchoredChildren.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>

#include <algorithm>

wxIMPLEMENT_CLASS(CResizingDialog, wxDialog);

CResizingDialog::CResizingDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style) {
    Create(parent, id, title, pos, size, style);
}

bool CResizingDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style) {
    // A created window starts a fresh layout, whatever an earlier window of this object did.
    firstSize_ = true;
    layout_.SetReference(wxSize());
    if (!wxDialog::Create(parent, id, title, pos, size, style)) {
        return false;
    }
    minimumSize_ = GetSize();
    SetMinSize(minimumSize_);
    Bind(wxEVT_SIZE, &CResizingDialog::OnSize, this);
    Bind(wxEVT_PAINT, &CResizingDialog::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CResizingDialog::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CResizingDialog::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CResizingDialog::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CResizingDialog::OnCaptureLost, this);
    return true;
}

namespace {

// The part of the display that windows may take (without panels and docks), on the display of
// the window's parent, else of the window, else the first.
wxRect WorkAreaFor(const wxWindow& window) {
    int index = window.GetParent() != nullptr ? wxDisplay::GetFromWindow(window.GetParent()) : wxNOT_FOUND;
    if (index == wxNOT_FOUND) {
        index = wxDisplay::GetFromWindow(&window);
    }
    return wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea();
}

} // namespace

void CResizingDialog::SetDesignClientSize(const wxSize& clientSize) {
    // The children stand where the design put them: every size from here moves them by its
    // difference from the design.
    firstSize_ = false;
    layout_.SetReference(clientSize);
    SetClientSize(clientSize);
    minimumSize_ = GetSize();
    SetMinSize(minimumSize_);
    keepInWorkArea_ = true;
    FitIntoWorkArea();
}

bool CResizingDialog::FitIntoWorkArea() {
    const wxRect workArea = WorkAreaFor(*this);
    const wxSize size = GetSize();
    const wxSize fitted(std::min(size.x, workArea.width), std::min(size.y, workArea.height));
    if (fitted == size) {
        return false;
    }
    minimumSize_ = fitted;
    SetMinSize(fitted);
    SetSize(fitted);
    return true;
}

wxRect CResizingDialog::GripRect() const {
    const wxSize client = GetClientSize();
    const int width = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const int height = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    return wxRect(client.x - width, client.y - height, width, height);
}

bool CResizingDialog::InGrip(const wxPoint& clientPoint) const {
    return gripper_ && !IsMaximized() && GripRect().Contains(clientPoint);
}

void CResizingDialog::OnSize(wxSizeEvent& event) {
    event.Skip();
    Refresh();
    // Nothing moves while minimised, and the reference stays that of the restored size, so a
    // restore lays out for exactly the change since before the minimise.
    if (IsIconized()) {
        return;
    }
    // The window manager's frame may come out larger than the toolkit guessed before showing: the
    // client then gives up the difference (its own size change lays the children out).
    if (keepInWorkArea_ && !IsMaximized() && FitIntoWorkArea()) {
        return;
    }
    // The size is read from the window: the event's may lag behind it under a window manager.
    const wxSize client = GetClientSize();
    layout_.SetMinimum(minimumSize_ - (GetSize() - client));
    if (firstSize_) {
        firstSize_ = false;
        layout_.SetReference(layout_.Clamped(client));
        return;
    }
    CAnchoredChildren children(*this);
    layout_.Resize(client, children);
}

void CResizingDialog::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!gripper_ || IsMaximized()) {
        return;
    }
    // Three diagonal ridges towards the corner, each a light line above a shadow line.
    const wxRect grip = GripRect();
    const wxPoint corner = grip.GetBottomRight();
    const int extent = std::min(grip.width, grip.height) - 2;
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    const wxPen shadow(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    for (int offset = 2; offset <= extent; offset += 4) {
        dc.SetPen(light);
        dc.DrawLine(corner.x - offset - 1, corner.y + 1, corner.x + 1, corner.y - offset - 1);
        dc.SetPen(shadow);
        dc.DrawLine(corner.x - offset, corner.y + 1, corner.x + 1, corner.y - offset);
        dc.DrawLine(corner.x - offset + 1, corner.y + 1, corner.x + 1, corner.y - offset + 1);
    }
}

void CResizingDialog::OnLeftDown(wxMouseEvent& event) {
    if (!InGrip(event.GetPosition())) {
        event.Skip();
        return;
    }
    dragging_ = true;
    dragStart_ = ClientToScreen(event.GetPosition());
    sizeAtDragStart_ = GetSize();
    CaptureMouse();
}

void CResizingDialog::OnMotion(wxMouseEvent& event) {
    event.Skip();
    if (dragging_) {
        const wxPoint moved = ClientToScreen(event.GetPosition()) - dragStart_;
        const wxSize minimum = GetMinSize();
        SetSize(std::max(sizeAtDragStart_.x + moved.x, minimum.x),
                std::max(sizeAtDragStart_.y + moved.y, minimum.y));
        return;
    }
    const bool overGrip = InGrip(event.GetPosition());
    if (overGrip != overGrip_) {
        overGrip_ = overGrip;
        SetCursor(overGrip ? wxCursor(wxCURSOR_SIZENWSE) : wxNullCursor);
    }
}

void CResizingDialog::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (dragging_) {
        dragging_ = false;
        ReleaseMouse();
    }
}

void CResizingDialog::OnCaptureLost(wxMouseCaptureLostEvent&) {
    dragging_ = false;
}
