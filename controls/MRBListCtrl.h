#pragma once

#include "controls/MRBLVColumn.h"

#include <wx/listctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class MRBHeaderCtrl;
class wxMenu;

// Sent synchronously to the list's parent, after the list has handled the change and before
// the parent sees wx's own list event. GetInt() is the item, GetExtraLong() the state:
// - checked: item, or -3 for every selected item; 0x2000 when checked, else 0;
// - selected: item; 2 when the item is now selected, else 0.
wxDECLARE_EVENT(WM_LISTITEM_CHECKED, wxCommandEvent);
wxDECLARE_EVENT(WM_LISTITEM_SELECTED, wxCommandEvent);

// A report list with a record per column, click-to-sort headings, columns that refuse
// resizing, a tooltip per cell, check boxes that act on the whole selection, Ctrl+A, and the
// checked and selected changes reported to the parent. Every list event still reaches the
// parent after the list has handled it.
class MRBListCtrl : public wxListCtrl {
public:
    static constexpr long checkedState = 0x2000;
    static constexpr long selectedState = 2;

    MRBListCtrl();
    MRBListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    ~MRBListCtrl() override;

    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    // Inserts the column and its record; returns the index the column got, or -1.
    long InsertColumn(long column, const wxString& heading, int format = wxLIST_FORMAT_LEFT,
                      int width = wxLIST_AUTOSIZE_USEHEADER);
    // The record of a column; nullptr for a column inserted around the class.
    MRBLVColumn* GetColumn(int index);
    const MRBLVColumn* GetColumn(int index) const;
    using wxListCtrl::GetColumn;

    // Sets a cell's text and applies the item colour and font hooks.
    void SetItemText(long item, int subItem, const wxString& text);
    using wxListCtrl::SetItemText;

    // Sorts by a column: ascending on its first click, reversed on each further one.
    void SortByColumn(int column);

    long GetFocusedItem(bool mustBeSelected) const;
    // Positions are 1-based; 0 is the end.
    int GetFirstSelectedPosition() const;
    long GetNextSelectedItem(int& position) const;
    // Item -2 is the focused item when it is selected.
    bool IsItemSelected(long item) const;
    // Item -2 is the focused item when it is selected (nothing when there is none), -1 all.
    void SelectItem(long item, bool select);
    // Item -3 is every selected item, -2 as above, -1 all. Reports WM_LISTITEM_CHECKED once,
    // unless the list is already updating (a nested call) or there was nothing to check.
    void SetItemChecked(long item, bool checked);

    // While updating, the list does not react to its own item changes.
    void SetUpdating(bool updating) { updating_ = updating; }
    bool IsUpdating() const { return updating_; }

    void EnableToolTips(bool enable);

    // The menu shown on a context-menu request; none by default.
    void SetContextMenuFactory(std::function<std::unique_ptr<wxMenu>()> factory);

protected:
    // The text of a cell's tooltip; empty shows none.
    virtual wxString GetCellToolTipText(int item, int subItem);
    // Reports an item's selection to the parent.
    virtual void OnItemSelectionChanged(long item);
    // Called with the menu just before it shows.
    virtual void OnPrepareContextMenu(wxMenu& menu);
    // Applied to an item when it is inserted or its text set through the class; invalid values
    // leave the list's own.
    virtual wxFont GetItemFont(long item, wxUIntPtr data);
    virtual wxColour GetItemTextColor(long item, wxUIntPtr data);
    virtual wxColour GetItemBkColor(long item, wxUIntPtr data);

private:
    void InitializeControl();
    bool HasRecord(int index) const;
    void Report(wxEventType type, long item, long state);
    void ApplyItemHooks(long item);
    std::optional<std::pair<long, int>> CellAt(const wxPoint& mainWindowPoint) const;

    void OnColumnClick(wxListEvent& event);
    void OnColumnBeginDrag(wxListEvent& event);
    void OnSelectionChanged(wxListEvent& event);
    void OnCheckChanged(wxListEvent& event);
    void OnItemInserted(wxListEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnMainWindowMotion(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    std::vector<MRBLVColumn> columns_;
    int sortColumn_ = -1;
    bool ascending_ = true;
    bool updating_ = false;
    bool toolTipsEnabled_ = false;
    std::optional<std::pair<long, int>> toolTipCell_;
    std::unique_ptr<MRBHeaderCtrl> header_;
    std::function<std::unique_ptr<wxMenu>()> contextMenuFactory_;
};
