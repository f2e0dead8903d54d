#pragma once

#include "controls/AnchorLayout.h"
#include "platform/dialogs/KeyboardDialog.h"

// A resizable dialog that keeps its anchored children in place: every later size change moves
// or stretches each of them by exactly the change of the client size. The dialog cannot be
// made smaller than it opens, and it can paint a size grip in its bottom-right corner that
// resizes it when dragged.
class CResizingDialog : public CKeyboardDialog {
public:
    CResizingDialog() = default;
    CResizingDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    bool Create(wxWindow* parent, wxWindowID id, const wxString& title,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    // Register after the children exist; `flags` combine the ANCHOR_* values.
    void AddAnchor(int id, unsigned flags) { layout_.AddAnchor(id, flags); }
    // Takes effect with the next paint.
    void ShowGripper(bool show) { gripper_ = show; }
    // After the children are placed and anchored for `clientSize`: the dialog takes that size, or
    // as much of it as the work area of its display holds (a design in dialog units grows with the
    // font, beyond a small screen), with its anchored children following the difference. The size
    // it opens at is the smallest it can be made.
    void SetDesignClientSize(const wxSize& clientSize);

private:
    // Shrinks the dialog to the work area of its display when it is larger; true when it did.
    bool FitIntoWorkArea();
    wxRect GripRect() const;
    bool InGrip(const wxPoint& clientPoint) const;

    void OnSize(wxSizeEvent& event);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    AnchorLayout layout_;
    // The window size it opens at: the smallest size the dialog takes and lays out for.
    wxSize minimumSize_;
    // The first size change only records the size the children were designed for.
    bool firstSize_ = true;
    bool gripper_ = false;
    // Set by a design size: the dialog never grows beyond the work area by itself.
    bool keepInWorkArea_ = false;
    bool overGrip_ = false;
    bool dragging_ = false;
    wxPoint dragStart_;
    wxSize sizeAtDragStart_;

    wxDECLARE_CLASS(CResizingDialog);
};
