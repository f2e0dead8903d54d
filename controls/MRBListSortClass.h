#pragma once

#include <wx/defs.h>
#include <wx/string.h>

#include <vector>

class wxListCtrl;

// What a sort compares for one item: the text of the sort column, with the item's own data
// kept aside until the sort is over.
struct MRBListSortItem {
    wxUIntPtr data;
    wxString text;
};

// Sorts a report list by the texts of one column. For its lifetime every item's data points at
// its wrapper; the destructor puts each item's own data back, in the new order.
class MRBListSortClass {
public:
    MRBListSortClass(wxListCtrl& list, int column);
    ~MRBListSortClass();
    MRBListSortClass(const MRBListSortClass&) = delete;
    MRBListSortClass& operator=(const MRBListSortClass&) = delete;

    // Types: 1 integer, 2 text without case, 3 date and time, 4 floating point.
    void Sort(bool ascending, int type);

    // Three-way comparison of two column texts: negative, 0 or positive, reversed when
    // sortParam (the type) is negative. Every type is a strict weak order: a number that
    // does not fit in 32 bits counts as the nearest that does, text that is no date sorts
    // before every date, NaN after every number. Unknown types compare everything equal.
    static int CompareItems(const wxString& a, const wxString& b, long sortParam);

private:
    wxListCtrl& list_;
    std::vector<MRBListSortItem> items_;
};
