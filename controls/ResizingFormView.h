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

private:
    void OnSize(wxSizeEvent& event);

    AnchorLayout layout_;
    wxSize formSize_;
    bool initialised_ = false;

    wxDECLARE_DYNAMIC_CLASS(CResizingFormView);
};
