#pragma once

class MRBListCtrl;
class wxMouseEvent;
class wxWindow;

// Keeps the dividers of fixed columns still in a report list's header window: no sizing cursor
// over them and no auto-sizing double click. (Dragging them is refused by the list itself.)
class MRBHeaderCtrl {
public:
    MRBHeaderCtrl(MRBListCtrl& list, wxWindow& header);
    ~MRBHeaderCtrl();
    MRBHeaderCtrl(const MRBHeaderCtrl&) = delete;
    MRBHeaderCtrl& operator=(const MRBHeaderCtrl&) = delete;

    // False when header x lies in the divider zone of a column that is not resizable.
    bool CanResizeAt(int x) const;

private:
    void OnMotion(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);

    MRBListCtrl& list_;
    wxWindow& header_;
};
