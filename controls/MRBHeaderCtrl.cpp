#include "controls/MRBHeaderCtrl.h"

#include "controls/MRBListCtrl.h"

#include <wx/settings.h>

MRBHeaderCtrl::MRBHeaderCtrl(MRBListCtrl& list, wxWindow& header) : list_(list), header_(header) {
    header_.Bind(wxEVT_MOTION, &MRBHeaderCtrl::OnMotion, this);
    header_.Bind(wxEVT_LEFT_DCLICK, &MRBHeaderCtrl::OnDoubleClick, this);
}

MRBHeaderCtrl::~MRBHeaderCtrl() {
    header_.Unbind(wxEVT_MOTION, &MRBHeaderCtrl::OnMotion, this);
    header_.Unbind(wxEVT_LEFT_DCLICK, &MRBHeaderCtrl::OnDoubleClick, this);
}

bool MRBHeaderCtrl::CanResizeAt(int x) const {
    // The header is drawn scrolled with the list's rows; dividers sit at unscrolled column edges.
    const int unscrolledX = list_.CalcUnscrolledPosition(wxPoint(x, 0)).x;
    const int zone = wxSystemSettings::GetMetric(wxSYS_CURSOR_X, &header_);
    int divider = 0;
    for (int column = 0; column < list_.GetColumnCount(); ++column) {
        divider += list_.GetColumnWidth(column);
        const MRBLVColumn* record = list_.GetColumn(column);
        if (record != nullptr && !record->IsResizable() && divider - zone / 2 < unscrolledX &&
            unscrolledX < divider + zone / 2) {
            return false;
        }
    }
    return true;
}

void MRBHeaderCtrl::OnMotion(wxMouseEvent& event) {
    // While a neighbour's divider is being dragged the header holds the mouse and needs every move.
    if (header_.HasCapture() || CanResizeAt(event.GetX())) {
        event.Skip();
    }
}

void MRBHeaderCtrl::OnDoubleClick(wxMouseEvent& event) {
    if (CanResizeAt(event.GetX())) {
        event.Skip();
    }
}
