#include "app/view/ProtocolColumns.h"

#include <wx/listctrl.h>
#include <wx/settings.h>

#include <algorithm>
#include <array>

namespace {

struct Column {
    const char* heading;
    int width; // in pixels of the 8-point dialog font
};

constexpr std::array<Column, 3> kFixedColumns{{{"Type", 40}, {"Date", 60}, {"Time", 60}}};
constexpr const char* kMessageHeading = "Data / Message";
// The average character width of the 8-point dialog font, the horizontal dialog base unit that
// the widths above were chosen for; a dialog unit is a quarter of it.
constexpr int kDesignBaseUnitX = 6;

// A width of the 8-point design at the list's font: the same number of dialog units (four per
// base unit).
int ScaledWidth(const wxListCtrl& list, int designWidth) {
    return list.ConvertDialogToPixels(wxSize(designWidth * 4, 0)).x / kDesignBaseUnitX;
}

void FillRest(wxListCtrl& list) {
    if (list.GetColumnCount() != static_cast<int>(kFixedColumns.size()) + 1) {
        return;
    }
    int rest = list.GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list);
    for (int column = 0; column < static_cast<int>(kFixedColumns.size()); ++column) {
        rest -= list.GetColumnWidth(column);
    }
    // A list too narrow for the rest still shows the heading of the messages.
    const int width = std::max(rest, list.GetTextExtent(kMessageHeading).x);
    if (list.GetColumnWidth(static_cast<int>(kFixedColumns.size())) != width) {
        list.SetColumnWidth(static_cast<int>(kFixedColumns.size()), width);
    }
}

void FillRestOnSize(wxSizeEvent& event) {
    event.Skip();
    if (auto* list = dynamic_cast<wxListCtrl*>(event.GetEventObject())) {
        FillRest(*list);
    }
}

} // namespace

namespace protocol_columns {

void SetUp(wxListCtrl& list) {
    list.ClearAll();
    for (std::size_t index = 0; index < kFixedColumns.size(); ++index) {
        list.InsertColumn(static_cast<long>(index), kFixedColumns[index].heading, wxLIST_FORMAT_LEFT,
                          ScaledWidth(list, kFixedColumns[index].width));
    }
    list.InsertColumn(static_cast<long>(kFixedColumns.size()), kMessageHeading, wxLIST_FORMAT_LEFT);
    FillRest(list);
    // Bound once, however often the columns are set up again.
    list.Unbind(wxEVT_SIZE, &FillRestOnSize);
    list.Bind(wxEVT_SIZE, &FillRestOnSize);
}

} // namespace protocol_columns
