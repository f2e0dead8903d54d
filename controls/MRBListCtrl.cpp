/*
 * Extends wx's report list with a record per column, kept in `columns_` at the same index as its
 * column. It also sorts on a heading click through MRBListSortClass, vetoes drags of fixed
 * columns, and hands the header window to MRBHeaderCtrl. Checks, selections and tooltips run
 * through a few handlers that share the `updating_` flag, so the list's own programmatic changes
 * are not taken for the user's. The handlers are only bound in `InitializeControl`, so a
 * default-constructed list needs `Create` before use. Checked and selected changes go to the
 * parent as synchronous command events through `Report`.
 */
#include "controls/MRBListCtrl.h"

#include "controls/MRBHeaderCtrl.h"
#include "controls/MRBListSortClass.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <algorithm>

wxDEFINE_EVENT(WM_LISTITEM_CHECKED, wxCommandEvent);
wxDEFINE_EVENT(WM_LISTITEM_SELECTED, wxCommandEvent);

MRBListCtrl::MRBListCtrl() = default;

MRBListCtrl::MRBListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style) {
    Create(parent, id, pos, size, style);
}

MRBListCtrl::~MRBListCtrl() = default;

bool MRBListCtrl::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                         long style) {
    // wxLC_REPORT is always added, because the header lookup and the column records assume the
    // report view.
    if (!wxListCtrl::Create(parent, id, pos, size, style | wxLC_REPORT)) {
        return false;
    }
    InitializeControl();
    return true;
}

void MRBListCtrl::InitializeControl() {
    // The report view's children: the scrolled window of the rows and the header window.
    for (wxWindow* child : GetChildren()) {
        if (child != GetTargetWindow()) {
            header_ = std::make_unique<MRBHeaderCtrl>(*this, *child);
            break;
        }
    }
    Bind(wxEVT_LIST_COL_CLICK, &MRBListCtrl::OnColumnClick, this);
    Bind(wxEVT_LIST_COL_BEGIN_DRAG, &MRBListCtrl::OnColumnBeginDrag, this);
    Bind(wxEVT_LIST_ITEM_SELECTED, &MRBListCtrl::OnSelectionChanged, this);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &MRBListCtrl::OnSelectionChanged, this);
    Bind(wxEVT_LIST_ITEM_CHECKED, &MRBListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LIST_ITEM_UNCHECKED, &MRBListCtrl::OnCheckChanged, this);
    Bind(wxEVT_LIST_INSERT_ITEM, &MRBListCtrl::OnItemInserted, this);
    Bind(wxEVT_KEY_DOWN, &MRBListCtrl::OnKeyDown, this);
    Bind(wxEVT_CONTEXT_MENU, &MRBListCtrl::OnContextMenu, this);
    // Bound on the rows' window rather than the list, because `CellAt` expects coordinates of that
    // window.
    GetTargetWindow()->Bind(wxEVT_MOTION, &MRBListCtrl::OnMainWindowMotion, this);
    EnableToolTips(true);
}

long MRBListCtrl::InsertColumn(long column, const wxString& heading, int format, int width) {
    const long inserted = wxListCtrl::InsertColumn(column, heading, format, width);
    if (inserted < 0) {
        return -1;
    }
    // The control may have put the column elsewhere (past the end it appends): the record goes
    // where the column went, so records and columns stay in step.
    const auto at = std::min(static_cast<size_t>(inserted), columns_.size());
    columns_.insert(columns_.begin() + static_cast<std::ptrdiff_t>(at), MRBLVColumn());
    return inserted;
}

MRBLVColumn* MRBListCtrl::GetColumn(int index) {
    // Columns inserted through the base class have no record, so indexes past `columns_` give
    // nullptr.
    return HasRecord(index) ? &columns_[static_cast<size_t>(index)] : nullptr;
}

const MRBLVColumn* MRBListCtrl::GetColumn(int index) const {
    return HasRecord(index) ? &columns_[static_cast<size_t>(index)] : nullptr;
}

bool MRBListCtrl::HasRecord(int index) const {
    return index >= 0 && static_cast<size_t>(index) < columns_.size();
}

void MRBListCtrl::SetItemText(long item, int subItem, const wxString& text) {
    SetItem(item, subItem, text);
    // The hooks restyle the whole item, though only one cell's text changed.
    ApplyItemHooks(item);
}

void MRBListCtrl::SortByColumn(int column) {
    const MRBLVColumn* record = GetColumn(column);
    if (record == nullptr || !record->IsSortable()) {
        return;
    }
    // Example: starting from -1, a click on column 2 sorts ascending, a second click on 2 sorts
    // descending, and then a click on column 0 sorts ascending again.
    ascending_ = column != sortColumn_ || !ascending_;
    sortColumn_ = column;
    {
        MRBListSortClass sort(*this, column);
        sort.Sort(ascending_, record->GetSortType());
    }
    ShowSortIndicator(column, ascending_);
}

long MRBListCtrl::GetFocusedItem(bool mustBeSelected) const {
    const long focused = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    if (focused < 0 || (mustBeSelected && GetItemState(focused, wxLIST_STATE_SELECTED) == 0)) {
        return -1;
    }
    return focused;
}

int MRBListCtrl::GetFirstSelectedPosition() const {
    // A position is the item index plus 1, so "no selected item" (-1) becomes 0, the end marker.
    return static_cast<int>(GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) + 1);
}

long MRBListCtrl::GetNextSelectedItem(int& position) const {
    // Example: with items 1 and 4 selected, the first position is 2. The next call returns 1 and
    // sets 5, the one after returns 4 and sets 0.
    const long item = position - 1;
    position = static_cast<int>(GetNextItem(item, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) + 1);
    return item;
}

bool MRBListCtrl::IsItemSelected(long item) const {
    // If nothing is focused and selected, -2 resolves to -1 and the result is false.
    if (item == -2) {
        item = GetFocusedItem(true);
    }
    return item >= 0 && item < GetItemCount() && GetItemState(item, wxLIST_STATE_SELECTED) != 0;
}

void MRBListCtrl::SelectItem(long item, bool select) {
    // -2 with nothing focused and selected selects nothing (it must not become "all items").
    if (item == -2 && (item = GetFocusedItem(true)) < 0) {
        return;
    }
    // After resolving -2, only -1 (meaning all) or a real index gets through.
    if (item < -1 || item >= GetItemCount()) {
        return;
    }
    const long first = item == -1 ? 0 : item;
    // On an empty list, -1 gives last = -1, so the loop does nothing.
    const long last = item == -1 ? GetItemCount() - 1 : item;
    for (long each = first; each <= last; ++each) {
        // The mask limits the change to the selection bit, so focus is left as it is.
        SetItemState(each, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    }
}

void MRBListCtrl::SetItemChecked(long item, bool checked) {
    if (item == -2 && (item = GetFocusedItem(true)) < 0) {
        return;
    }
    if (item < -3 || item >= GetItemCount()) {
        return;
    }
    // wx reports every programmatic check as if clicked: the flag keeps the list from taking
    // its own changes for the user's, for every change made here.
    const bool wasUpdating = updating_;
    updating_ = true;
    bool changed = false;
    for (long each = 0; each < GetItemCount(); ++each) {
        // For -3, selection is read per item as the loop runs; -2 is already a concrete index
        // here.
        const bool applies = item == -1 || each == item || (item == -3 && IsItemSelected(each));
        if (applies) {
            CheckItem(each, checked);
            changed = true;
        }
    }
    // Restoring the previous value keeps a call made inside `SetUpdating(true)` from clearing the
    // caller's flag.
    updating_ = wasUpdating;
    if (!wasUpdating && changed) {
        // The item is reported as given (-1, -3 or an index), not once per changed item; changed
        // stays false on an empty list or when -3 finds no selection.
        Report(WM_LISTITEM_CHECKED, item, checked ? checkedState : 0);
    }
}

void MRBListCtrl::EnableToolTips(bool enable) {
    toolTipsEnabled_ = enable;
    // Forgetting the cell makes the next motion compute the tooltip afresh.
    toolTipCell_.reset();
    GetTargetWindow()->UnsetToolTip();
}

void MRBListCtrl::SetContextMenuFactory(std::function<std::unique_ptr<wxMenu>()> factory) {
    contextMenuFactory_ = std::move(factory);
}

wxString MRBListCtrl::GetCellToolTipText(int, int) {
    return {};
}

void MRBListCtrl::OnItemSelectionChanged(long item) {
    Report(WM_LISTITEM_SELECTED, item, IsItemSelected(item) ? selectedState : 0);
}

void MRBListCtrl::OnPrepareContextMenu(wxMenu&) {}

wxFont MRBListCtrl::GetItemFont(long, wxUIntPtr) {
    return wxNullFont;
}

wxColour MRBListCtrl::GetItemTextColor(long, wxUIntPtr) {
    return wxNullColour;
}

wxColour MRBListCtrl::GetItemBkColor(long, wxUIntPtr) {
    return wxNullColour;
}

void MRBListCtrl::Report(wxEventType type, long item, long state) {
    // Processed at once by the parent's handler; a list without a parent reports nothing.
    wxCommandEvent event(type, GetId());
    event.SetEventObject(this);
    event.SetInt(static_cast<int>(item));
    event.SetExtraLong(state);
    if (wxWindow* parent = GetParent()) {
        parent->GetEventHandler()->ProcessEvent(event);
    }
}

void MRBListCtrl::ApplyItemHooks(long item) {
    const wxUIntPtr data = GetItemData(item);
    // The default hooks return wxNullColour or wxNullFont, which are not Ok, so the item keeps its
    // current look.
    if (const wxColour text = GetItemTextColor(item, data); text.IsOk()) {
        SetItemTextColour(item, text);
    }
    if (const wxColour background = GetItemBkColor(item, data); background.IsOk()) {
        SetItemBackgroundColour(item, background);
    }
    if (const wxFont font = GetItemFont(item, data); font.IsOk()) {
        SetItemFont(item, font);
    }
}

std::optional<std::pair<long, int>> MRBListCtrl::CellAt(const wxPoint& mainWindowPoint) const {
    // The generic control's hit test finds the row (in the rows' window coordinates) but no
    // column: the column comes from the unscrolled x and the column widths.
    int flags = 0;
    const long item = HitTest(mainWindowPoint, flags);
    if (item < 0 || (flags & wxLIST_HITTEST_ONITEM) == 0) {
        return std::nullopt;
    }
    // Example: with widths 50 and 80, x = 60 is not below 50 but is below 130, so column 1; an x
    // at or past 130 gives no cell.
    const int x = CalcUnscrolledPosition(mainWindowPoint).x;
    int right = 0;
    for (int column = 0; column < GetColumnCount(); ++column) {
        right += GetColumnWidth(column);
        if (x < right) {
            return std::make_pair(item, column);
        }
    }
    return std::nullopt;
}

void MRBListCtrl::OnColumnClick(wxListEvent& event) {
    // Skip only marks the event, so the parent gets it after the sort has finished.
    event.Skip();
    SortByColumn(event.GetColumn());
}

void MRBListCtrl::OnColumnBeginDrag(wxListEvent& event) {
    const MRBLVColumn* record = GetColumn(event.GetColumn());
    if (record != nullptr && !record->IsResizable()) {
        // Without Skip, a vetoed drag does not reach the parent.
        event.Veto();
        return;
    }
    event.Skip();
}

void MRBListCtrl::OnSelectionChanged(wxListEvent& event) {
    event.Skip();
    // Only changes made by the user are reported; during updating the list is changing itself.
    if (!updating_) {
        OnItemSelectionChanged(event.GetIndex());
    }
}

void MRBListCtrl::OnCheckChanged(wxListEvent& event) {
    event.Skip();
    if (updating_) {
        return;
    }
    // A click on the box of a selected item checks (or unchecks) the whole selection.
    const wxBusyCursor wait;
    const long item = event.GetIndex();
    // wx has already toggled the clicked box; this re-applies the new state to it, and to the
    // whole selection when it is selected.
    SetItemChecked(IsItemSelected(item) ? -3 : item, event.GetEventType() == wxEVT_LIST_ITEM_CHECKED);
}

void MRBListCtrl::OnItemInserted(wxListEvent& event) {
    event.Skip();
    ApplyItemHooks(event.GetIndex());
}

void MRBListCtrl::OnKeyDown(wxKeyEvent& event) {
    // Select all, or none once all are selected; a single-selection list keeps its selection.
    if (event.GetModifiers() != wxMOD_CONTROL || event.GetKeyCode() != 'A' || HasFlag(wxLC_SINGLE_SEL)) {
        event.Skip();
        return;
    }
    // Example: with 3 of 5 selected, all are selected; with 5 of 5, all are cleared. An empty list
    // compares 0 < 0 and clears nothing. The key is consumed.
    SelectItem(-1, GetSelectedItemCount() < GetItemCount());
}

void MRBListCtrl::OnMainWindowMotion(wxMouseEvent& event) {
    event.Skip();
    if (!toolTipsEnabled_) {
        return;
    }
    const auto cell = CellAt(event.GetPosition());
    // Staying on the same cell keeps the current tooltip; motion over no cell is handled each
    // time.
    if (cell && cell == toolTipCell_) {
        return;
    }
    toolTipCell_ = cell;
    const wxString text = cell ? GetCellToolTipText(static_cast<int>(cell->first), cell->second) : wxString();
    if (text.empty()) {
        GetTargetWindow()->UnsetToolTip();
    } else {
        GetTargetWindow()->SetToolTip(text);
    }
}

void MRBListCtrl::OnContextMenu(wxContextMenuEvent& event) {
    if (!contextMenuFactory_) {
        event.Skip();
        return;
    }
    std::unique_ptr<wxMenu> menu = contextMenuFactory_();
    // A factory returning null consumes the request without showing a menu.
    if (!menu) {
        return;
    }
    OnPrepareContextMenu(*menu);
    const wxPoint at = event.GetPosition();
    // wxDefaultPosition marks a keyboard request and is passed through as is; otherwise the screen
    // point is converted to client coordinates.
    PopupMenu(menu.get(), at == wxDefaultPosition ? wxDefaultPosition : ScreenToClient(at));
}
