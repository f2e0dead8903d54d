#pragma once

#include "controls/AnchorLayout.h"

#include <wx/scrolwin.h>

// A form view that keeps its anchored children in place. The form's size (the size the view
// is created with) is the smallest layout: a smaller view shows scroll bars over the form laid
// out at that size, a larger one moves and stretches the anchored children by the difference.
// Size changes are ignored until OnInitialUpdate.
class CResizingFormView : public wxScrolledWindow {
public:
    CResizingFormView() = default;
    CResizingFormView(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& formSize,
                      long style = wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL);

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& formSize = wxDefaultSize, long style = wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL,
                const wxString& name = wxASCII_STR(wxPanelNameStr));

    // Register after OnInitialUpdate; `flags` combine the ANCHOR_* values.
    void AddAnchor(int id, unsigned flags) { layout_.AddAnchor(id, flags); }

    // Fits the frame around the form, then starts laying out. A derived view calls it first.
    virtual void OnInitialUpdate();
    // Resizes the frame so the view is exactly the form's size; with shrinkOnly, an axis on
    // which the view is not larger than the form keeps its size.
    void ResizeParentToFit(bool shrinkOnly = true);

    const wxSize& FormSize() const { return formSize_; }

    // Every scroll of the children passes here, so the view knows where they really are.
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;
    // The scroll bars follow the view's size and virtual size, and the children follow the scroll
    // position that leaves.
    void AdjustScrollbars() override;

private:
    void OnSize(wxSizeEvent& event);
    // Moves the children to where the reported scroll position puts them.
    void FollowScrollPosition();

    AnchorLayout layout_;
    wxSize formSize_;
    bool initialised_ = false;
    // How far the children have been scrolled, in pixels (negative once the form is scrolled
    // right or down).
    wxPoint childrenScrolledBy_;

    wxDECLARE_DYNAMIC_CLASS(CResizingFormView);
};
