// The protocol list's columns in the real view: its dates and times show whole at the list's own
// font, and "Data / Message" takes the rest of the list's width, also when the window is resized.
#include "app/view/DravikForm.h"
#include "app/view/ProtocolList.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/settings.h>

namespace {

using testing_support::WaitUntilShown;
using testing_support::YieldUntil;

// The toolkit's own measure of a column that shows `text` whole: a list of the same font sized to
// the text by the list itself.
int NeededWidth(wxWindow& parent, const wxFont& font, const wxString& text) {
    wxListCtrl probe(&parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
    probe.SetFont(font);
    probe.InsertColumn(0, wxEmptyString);
    probe.InsertItem(0, text);
    probe.SetColumnWidth(0, wxLIST_AUTOSIZE);
    return probe.GetColumnWidth(0);
}

int ColumnsWidth(const wxListCtrl& list) {
    int width = 0;
    for (int column = 0; column < list.GetColumnCount(); ++column) {
        width += list.GetColumnWidth(column);
    }
    return width;
}

int UsableWidth(wxListCtrl& list) {
    return list.GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, &list);
}

TEST_F(DravikViewTest, DatesAndTimesShowWholeAndTheMessagesTakeTheRestOfTheList) {
    view_->AddProtocolEntry("a line", eProtocolInfo);
    ASSERT_TRUE(WaitUntilShown(*frame_));
    wxListCtrl& list = *view_->Form()->protocol;
    ASSERT_EQ(list.GetColumnCount(), 4);
    const ProtocolLine line = Lines().at(0);
    for (const auto& [column, text] :
         {std::pair{1, wxString(line.date)}, std::pair{2, wxString(line.time)},
          std::pair{1, wxString("00.00.00")}, std::pair{2, wxString("00:00:00")}}) {
        EXPECT_GE(list.GetColumnWidth(column), NeededWidth(*frame_, list.GetFont(), text))
            << "column " << column << " for \"" << text.utf8_string() << "\"";
    }
    EXPECT_EQ(ColumnsWidth(list), UsableWidth(list));

    const int before = list.GetClientSize().x;
    frame_->SetSize(frame_->GetSize() + wxSize(240, 0));
    ASSERT_TRUE(YieldUntil([&] { return list.GetClientSize().x >= before + 200; }));
    EXPECT_TRUE(YieldUntil([&] { return ColumnsWidth(list) == UsableWidth(list); }))
        << ColumnsWidth(list) << " of " << UsableWidth(list);
}

} // namespace
