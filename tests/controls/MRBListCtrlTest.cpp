/*
 * Drives a real report-style MRBListCtrl with simulated mouse and keyboard input and checks the
 * behaviour a user and a parent window see: header-click sorting, selection and check reports,
 * Ctrl+A, fixed column widths, cell tips, column records, item colours and the context menu. Each
 * test gets a fresh frame and RecordingPanel parent, then calls MakeList for a four-row,
 * three-column TippedList whose item data is 1000 plus the row's original index. RecordingPanel
 * turns every event it receives into a string, so a test can compare both the order and the
 * content of what reached the parent. The input helpers yield to the event loop after each move or
 * click, so the control has handled the input before anything is checked.
 */
#include "controls/MRBListCtrl.h"

#include "tests/support/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/timer.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <map>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// A list whose cells have tips "row,column", except (0, 0) which has none, whose odd items are
// drawn in a colour of their own, and which adds an item to its context menu.
class TippedList : public MRBListCtrl {
public:
    using MRBListCtrl::MRBListCtrl;
    // Only rows 1 and 3 of the four get this colour; even rows return wxNullColour from the hook.
    static inline const wxColour oddColour{200, 0, 100};
    // Offset by 2 so it cannot clash with the factory's own item at wxID_HIGHEST + 1 in the
    // context menu test.
    static constexpr int preparedItem = wxID_HIGHEST + 2;

protected:
    // Appended after whatever the factory built, so in the menu test it is the second entry,
    // reached with two Down presses.
    void OnPrepareContextMenu(wxMenu& menu) override { menu.Append(preparedItem, "Prepared"); }
    wxString GetCellToolTipText(int item, int subItem) override {
        // The empty string for cell (0, 0) is what the tip test expects to see as no tip.
        return item == 0 && subItem == 0 ? wxString() : wxString::Format("%d,%d", item, subItem);
    }
    wxColour GetItemTextColor(long item, wxUIntPtr) override {
        return item % 2 == 1 ? oddColour : wxNullColour;
    }
};

// A parent panel that records, in order, what reaches it: the list's own reports and wx's list
// events.
class RecordingPanel : public wxPanel {
public:
    explicit RecordingPanel(wxWindow* parent) : wxPanel(parent) {
        // The list's own reports carry the item in GetInt and a state in GetExtraLong, so "checked
        // -3 8192" records item -3 with state 8192.
        Bind(WM_LISTITEM_CHECKED,
             [this](wxCommandEvent& e) { Record("checked", e.GetInt(), e.GetExtraLong()); });
        Bind(WM_LISTITEM_SELECTED,
             [this](wxCommandEvent& e) { Record("selected", e.GetInt(), e.GetExtraLong()); });
        // wx's events have no state to record, so 0 keeps every entry in the same three-part form.
        Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) { Record("wx selected", e.GetIndex(), 0); });
        Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { Record("wx activated", e.GetIndex(), 0); });
        Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { Record("wx column click", e.GetColumn(), 0); });
    }
    std::vector<std::string> events;

    // rfind(prefix, 0) == 0 is a starts-with test; the appended space limits the match to the
    // whole first word, so Named("checked") cannot pick up a longer name that merely begins with
    // it.
    std::vector<std::string> Named(const std::string& name) const {
        std::vector<std::string> found;
        for (const std::string& event : events) {
            if (event.rfind(name + " ", 0) == 0) {
                found.push_back(event);
            }
        }
        return found;
    }

private:
    void Record(const char* name, long item, long state) {
        events.push_back(std::string(name) + " " + std::to_string(item) + " " + std::to_string(state));
    }
};

// Mixed case, so that sorting as text without case ("a", "b", "C", "d") differs from plain byte
// order.
const wxString names[] = {"b", "C", "a", "d"};
// As text these sort "-1", "10", "100", "9", and as numbers "-1", "9", "10", "100", so the two
// sort types give visibly different columns.
const wxString numbers[] = {"10", "9", "100", "-1"};

class MRBListCtrlTest : public testing::Test {
protected:
    MRBListCtrlTest() {
        frame_ = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(30, 30), wxSize(420, 300));
        panel_ = new RecordingPanel(frame_);
    }
    // Destroying the frame also takes down the panel and the list created as its children.
    ~MRBListCtrlTest() override { frame_->Destroy(); }

    // With the default width of 100, column boundaries sit at header x 100 and 200, which the sort
    // and resize tests aim at; each InsertColumn is expected to return the index it was asked for.
    TippedList& MakeList(long style, int columnWidth = 100) {
        list_ = new TippedList(panel_, wxID_ANY, wxPoint(0, 0), wxSize(400, 260), wxLC_REPORT | style);
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(list_->InsertColumn(column, wxString::Format("col %d", column), wxLIST_FORMAT_LEFT,
                                          columnWidth),
                      column);
        }
        for (int row = 0; row < 4; ++row) {
            list_->InsertItem(row, names[row]);
            list_->SetItemText(row, 1, numbers[row]);
            list_->SetItemText(row, 2, "x");
            list_->SetItemData(row, 1000 + row);
        }
        frame_->Show();
        EXPECT_TRUE(WaitUntilShown(*frame_));
        return *list_;
    }

    // Takes the first child of the list that is not the row window GetTargetWindow returns, and
    // throws if there is none.
    wxWindow& Header() const {
        for (wxWindow* child : list_->GetChildren()) {
            if (child != list_->GetTargetWindow()) {
                return *child;
            }
        }
        throw std::logic_error("the report list has no header window");
    }

    // Screen point of a header x (unscrolled list coordinates are what the tests compute).
    wxPoint HeaderPoint(int x) const { return Header().ClientToScreen(wxPoint(x, Header().GetSize().y / 2)); }

    // A negative dx aims at the cell's centre; otherwise the point is dx pixels from the cell's
    // left edge, e.g. dx 8 in the check test lands near the start of column 0.
    wxPoint CellPoint(long row, int column, int dx = -1) const {
        wxRect cell;
        list_->GetSubItemRect(row, column, cell);
        return list_->ClientToScreen(
            wxPoint(dx < 0 ? cell.x + cell.width / 2 : cell.x + dx, cell.y + cell.height / 2));
    }

    // The pause after moving lets the control see the pointer arrive before the press; the pause
    // after clicking lets its handlers run.
    void Click(const wxPoint& at) {
        input_.MouseMove(at);
        YieldFor(30ms);
        input_.MouseClick();
        YieldFor(80ms);
    }

    std::vector<wxString> Column(int column) const {
        std::vector<wxString> texts;
        for (long row = 0; row < list_->GetItemCount(); ++row) {
            texts.push_back(list_->GetItemText(row, column));
        }
        return texts;
    }

    // Every row still carries the data it was given with its name.
    void ExpectDataFollowsTheRows() const {
        for (long row = 0; row < list_->GetItemCount(); ++row) {
            // Finds the row's name in names to get its original index; after the ascending sort
            // row 0 shows "a", index 2, so its data must be 1002.
            const auto original = std::find(std::begin(names), std::end(names), list_->GetItemText(row, 0));
            EXPECT_EQ(list_->GetItemData(row), static_cast<wxUIntPtr>(1000 + (original - std::begin(names))));
        }
    }

    std::vector<long> Selected() const {
        std::vector<long> rows;
        for (long row = 0; row < list_->GetItemCount(); ++row) {
            if (list_->IsItemSelected(row)) {
                rows.push_back(row);
            }
        }
        return rows;
    }

    wxFrame* frame_;
    RecordingPanel* panel_;
    TippedList* list_ = nullptr;
    wxUIActionSimulator input_;
};

using Texts = std::vector<wxString>;

} // namespace

TEST_F(MRBListCtrlTest, HeaderClicksSortAscendingThenReverseKeepingEachRowsData) {
    MakeList(wxLC_SINGLE_SEL);
    // Clicks alternate between two points, so that no two make a double click.
    const wxPoint first = HeaderPoint(30);
    // Both points lie inside column 0, which spans header x 0 to 100, yet are far enough apart not
    // to count as one double click.
    const wxPoint again = HeaderPoint(70);
    Click(first);
    // Case is ignored: "C" lands between "b" and "d".
    ASSERT_TRUE(YieldUntil([&] { return Column(0) == Texts{"a", "b", "C", "d"}; }));
    EXPECT_EQ(list_->GetSortIndicator(), 0);
    EXPECT_TRUE(list_->IsAscendingSortIndicator());
    ExpectDataFollowsTheRows();

    Click(again);
    ASSERT_TRUE(YieldUntil([&] { return Column(0) == Texts{"d", "C", "b", "a"}; }));
    EXPECT_FALSE(list_->IsAscendingSortIndicator());
    Click(first);
    ASSERT_TRUE(YieldUntil([&] { return Column(0) == Texts{"a", "b", "C", "d"}; }));
    EXPECT_TRUE(list_->IsAscendingSortIndicator());
    ExpectDataFollowsTheRows();

    // Another column starts ascending, as text by default; the parent still sees every click.
    Click(HeaderPoint(150));
    // x 150 falls in column 1; sorted as text, "100" comes before "9".
    ASSERT_TRUE(YieldUntil([&] { return Column(1) == Texts{"-1", "10", "100", "9"}; }));
    EXPECT_EQ(list_->GetSortIndicator(), 1);
    EXPECT_TRUE(list_->IsAscendingSortIndicator());
    // All four header clicks so far, not only the first, also reached the parent as wx column
    // clicks.
    EXPECT_EQ(panel_->Named("wx column click").size(), 4u);

    // As numbers, and unsortable.
    list_->GetColumn(1)->SetSortType(1);
    // Column 1 was the ascending sort column just before, and the expected order here is
    // descending by numeric value.
    list_->SortByColumn(1);
    EXPECT_EQ(Column(1), (Texts{"100", "10", "9", "-1"}));
    list_->GetColumn(2)->SetSortable(false);
    list_->SortByColumn(2);
    // Sorting the unsortable column 2 leaves the indicator on column 1.
    EXPECT_EQ(list_->GetSortIndicator(), 1);
    ExpectDataFollowsTheRows();
}

TEST_F(MRBListCtrlTest, ASelectionIsReportedBeforeTheParentsOwnEventAndActivationReachesIt) {
    MakeList(wxLC_SINGLE_SEL);
    Click(CellPoint(2, 1));
    ASSERT_TRUE(YieldUntil([&] { return !panel_->Named("wx selected").empty(); }));
    // The list's own report for row 2 precedes wx's selection event in what the parent recorded.
    const std::vector<std::string> expected = {"selected 2 2", "wx selected 2 0"};
    EXPECT_EQ(panel_->events, expected);

    panel_->events.clear();
    // Deselecting from code is reported with state 0.
    list_->SelectItem(2, false);
    EXPECT_EQ(panel_->Named("selected"), std::vector<std::string>{"selected 2 0"});

    input_.MouseMove(CellPoint(1, 0));
    YieldFor(30ms);
    input_.MouseDblClick();
    EXPECT_TRUE(YieldUntil(
        [&] { return panel_->Named("wx activated") == std::vector<std::string>{"wx activated 1 0"}; }));
}

TEST_F(MRBListCtrlTest, ClickingTheBoxOfASelectedRowChecksTheWholeSelectionWithOneReport) {
    MakeList(0);
    ASSERT_TRUE(list_->EnableCheckBoxes(true));
    list_->SelectItem(0, true);
    list_->SelectItem(2, true);
    panel_->events.clear();

    Click(CellPoint(2, 0, 8));
    ASSERT_TRUE(YieldUntil([&] { return !panel_->Named("checked").empty(); }));
    YieldFor(100ms);
    // One report for the whole two-row selection, naming item -3 rather than each row; the earlier
    // 100 ms pause gives any second report time to arrive.
    EXPECT_EQ(panel_->Named("checked"), std::vector<std::string>{"checked -3 8192"});
    EXPECT_TRUE(list_->IsItemChecked(0));
    EXPECT_FALSE(list_->IsItemChecked(1));
    EXPECT_TRUE(list_->IsItemChecked(2));
    // Checking the box does not change the selection.
    EXPECT_EQ(Selected(), (std::vector<long>{0, 2}));

    // From code: one report per call, none while the list is updating.
    panel_->events.clear();
    list_->SetItemChecked(1, true);
    list_->SetItemChecked(-3, false);
    list_->SetUpdating(true);
    // While updating no report is sent, yet the check still takes effect, as row 3 shows below.
    list_->SetItemChecked(-1, true);
    list_->SetUpdating(false);
    const std::vector<std::string> expected = {"checked 1 8192", "checked -3 0"};
    EXPECT_EQ(panel_->Named("checked"), expected);
    EXPECT_TRUE(list_->IsItemChecked(3));
}

TEST_F(MRBListCtrlTest, SelectionPositionsAndMinusTwoWithoutAFocusedSelectedItem) {
    MakeList(0);
    ASSERT_TRUE(list_->EnableCheckBoxes(true));
    // With nothing selected the first position is 0, which is also the value that ends the walk
    // below.
    EXPECT_EQ(list_->GetFirstSelectedPosition(), 0);
    list_->SelectItem(1, true);
    list_->SelectItem(3, true);
    std::vector<long> walked;
    // GetNextSelectedItem returns the row at the position and advances it; the loop ends once it
    // becomes 0.
    for (int position = list_->GetFirstSelectedPosition(); position != 0;) {
        walked.push_back(list_->GetNextSelectedItem(position));
    }
    EXPECT_EQ(walked, (std::vector<long>{1, 3}));

    list_->SetItemState(0, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    EXPECT_EQ(list_->GetFocusedItem(false), 0);
    // Item 0 has the focus but is not selected, so asking for a focused selected item gives -1.
    EXPECT_EQ(list_->GetFocusedItem(true), -1);
    EXPECT_FALSE(list_->IsItemSelected(-2));
    panel_->events.clear();
    // With no focused selected item, -2 names nothing: selection and checks stay as they were and
    // no report is sent.
    list_->SelectItem(-2, false);
    list_->SetItemChecked(-2, true);
    EXPECT_EQ(Selected(), (std::vector<long>{1, 3}));
    EXPECT_FALSE(list_->IsItemChecked(1));
    EXPECT_TRUE(panel_->events.empty());
}

TEST_F(MRBListCtrlTest, CtrlASelectsAllThenNoneOnlyOnAMultiSelectionList) {
    MakeList(0);
    list_->SelectItem(1, true);
    list_->SetFocus();
    YieldFor(50ms);
    input_.Char('a', wxMOD_CONTROL);
    // The first Ctrl+A selects every row, whatever was selected before; the second clears them
    // all.
    ASSERT_TRUE(YieldUntil([&] { return Selected().size() == 4; }));
    input_.Char('a', wxMOD_CONTROL);
    ASSERT_TRUE(YieldUntil([&] { return Selected().empty(); }));
}

TEST_F(MRBListCtrlTest, CtrlALeavesASingleSelectionListAlone) {
    MakeList(wxLC_SINGLE_SEL);
    Click(CellPoint(1, 0));
    ASSERT_EQ(Selected(), std::vector<long>{1});
    panel_->events.clear();
    input_.Char('a', wxMOD_CONTROL);
    YieldFor(200ms);
    EXPECT_EQ(Selected(), std::vector<long>{1});
    // No selection change and no event of any kind reached the parent.
    EXPECT_TRUE(panel_->events.empty());
}

TEST_F(MRBListCtrlTest, AFixedColumnKeepsItsWidthWhileItsNeighbourResizes) {
    MakeList(wxLC_SINGLE_SEL);
    list_->GetColumn(0)->SetResizable(false);
    // x 100 is the boundary after column 0; neither dragging it nor double-clicking it may change
    // that column's width.
    DragWithMouse(HeaderPoint(100), HeaderPoint(140));
    input_.MouseMove(HeaderPoint(100));
    YieldFor(30ms);
    input_.MouseDblClick();
    YieldFor(150ms);
    EXPECT_EQ(list_->GetColumnWidth(0), 100);

    // x 200 is the boundary after column 1, which is still resizable, so the 40-pixel drag takes
    // it from 100 to 140.
    DragWithMouse(HeaderPoint(200), HeaderPoint(240));
    EXPECT_TRUE(YieldUntil([&] { return list_->GetColumnWidth(1) == 140; })) << list_->GetColumnWidth(1);
    EXPECT_EQ(list_->GetColumnWidth(0), 100);
}

TEST_F(MRBListCtrlTest, TheTipIsTheTextOfTheCellUnderTheMouseAlsoScrolled) {
    // Three 250-pixel columns exceed the 400-pixel list, so it can scroll sideways later.
    MakeList(wxLC_SINGLE_SEL, 250);
    wxWindow& rows = *list_->GetTargetWindow();
    const auto tipAt = [&](const wxPoint& at) {
        input_.MouseMove(at);
        YieldFor(60ms);
        // The second, one-pixel move produces a fresh motion event at the same cell, so the tip
        // reflects this position.
        input_.MouseMove(at + wxPoint(1, 0));
        YieldFor(60ms);
        return rows.GetToolTipText();
    };
    EXPECT_EQ(tipAt(CellPoint(2, 1, 20)), "2,1");
    EXPECT_EQ(tipAt(CellPoint(0, 0, 20)), "");
    EXPECT_EQ(tipAt(CellPoint(3, 0, 20)), "3,0");
    // Below the last row there is no item, so no tip.
    EXPECT_EQ(tipAt(CellPoint(3, 0, 20) + wxPoint(0, 80)), "");

    // The generic control scrolls sideways in units of its scroll helper (ScrollList ignores dx).
    int unitX = 0;
    int unitY = 0;
    list_->GetScrollPixelsPerUnit(&unitX, &unitY);
    ASSERT_GT(unitX, 0);
    // 300 pixels converted to scroll units; the assertion below confirms the view really moved.
    list_->Scroll(300 / unitX, -1);
    YieldFor(100ms);
    ASSERT_GT(list_->CalcUnscrolledPosition(wxPoint(0, 0)).x, 0);
    EXPECT_EQ(tipAt(CellPoint(1, 1, 210)), "1,1");
    EXPECT_EQ(tipAt(CellPoint(1, 2, 20)), "1,2");
}

TEST_F(MRBListCtrlTest, ColumnsGoWhereTheControlPutsThemAndAColumnWithoutARecordIsLeftAlone) {
    MakeList(wxLC_SINGLE_SEL);
    // There are only three columns, so the control places it at 3; the record follows that index,
    // not the 7 that was asked for.
    EXPECT_EQ(list_->InsertColumn(7, "past the end"), 3);
    EXPECT_NE(list_->GetColumn(3), nullptr);
    EXPECT_EQ(list_->GetColumn(7), nullptr);

    // Inserted around the class: no record, so it resizes as usual and does not sort.
    static_cast<wxListCtrl*>(list_)->InsertColumn(4, "plain", wxLIST_FORMAT_LEFT, 50);
    // Inserted straight into wxListCtrl, bypassing the class, so no record exists for column 4.
    EXPECT_EQ(list_->GetColumn(4), nullptr);
    const Texts before = Column(0);
    list_->SortByColumn(4);
    list_->SortByColumn(7);
    EXPECT_EQ(Column(0), before);
    // Neither sort reordered the rows, and no column has been sorted yet, so the indicator is
    // still -1.
    EXPECT_EQ(list_->GetSortIndicator(), -1);
}

TEST_F(MRBListCtrlTest, TheItemColourHookAppliesOnInsertAndOnSettingText) {
    MakeList(wxLC_SINGLE_SEL);
    EXPECT_EQ(list_->GetItemTextColour(1), TippedList::oddColour);
    EXPECT_EQ(list_->GetItemTextColour(3), TippedList::oddColour);
    EXPECT_NE(list_->GetItemTextColour(2), TippedList::oddColour);
    list_->SetItemTextColour(1, *wxBLACK);
    list_->SetItemText(1, 2, "again");
    // Setting text re-applies the hook, overriding the black set just before.
    EXPECT_EQ(list_->GetItemTextColour(1), TippedList::oddColour);
}

TEST_F(MRBListCtrlTest, TheOwnersMenuIsPreparedAndShownOnRequest) {
    MakeList(wxLC_SINGLE_SEL);
    int parentRequests = 0;
    // Counts requests that reach the parent, to tell whether the list kept or passed on each
    // right-click.
    panel_->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++parentRequests; });
    int chosen = 0;
    panel_->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { chosen = event.GetId(); });

    // Without a menu of its own the list passes the request on.
    input_.MouseMove(CellPoint(1, 1));
    YieldFor(30ms);
    input_.MouseClick(wxMOUSE_BTN_RIGHT);
    // Without a menu of its own the list lets the request through to the parent.
    ASSERT_TRUE(YieldUntil([&] { return parentRequests == 1; }));

    // The factory supplies "First"; OnPrepareContextMenu then appends "Prepared" as the second
    // entry.
    list_->SetContextMenuFactory([] {
        auto menu = std::make_unique<wxMenu>();
        menu->Append(wxID_HIGHEST + 1, "First");
        return menu;
    });
    // While the menu is up, choose its second item, the one the list added, by keyboard.
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        input_.Char(WXK_DOWN);
        input_.Char(WXK_DOWN);
        input_.Char(WXK_RETURN);
    });
    // The timer fires while the menu is open and drives it by keyboard.
    driver.StartOnce(400);
    // Elsewhere, so that the two clicks make no double click.
    input_.MouseMove(CellPoint(2, 0));
    YieldFor(30ms);
    input_.MouseClick(wxMOUSE_BTN_RIGHT);
    EXPECT_TRUE(YieldUntil([&] { return chosen == TippedList::preparedItem; })) << chosen;
    // The parent still saw only the first request; the list handled the second itself.
    EXPECT_EQ(parentRequests, 1);
}
