#pragma once

// The record of one report-list column: whether its divider can be dragged, whether a click on
// its heading sorts, and how its texts compare (MRBListSortClass's types, 2 = text).
class MRBLVColumn {
public:
    bool IsResizable() const { return resizable_; }
    bool IsSortable() const { return sortable_; }
    int GetSortType() const { return sortType_; }

    void SetResizable(bool resizable) { resizable_ = resizable; }
    void SetSortable(bool sortable) { sortable_ = sortable; }
    void SetSortType(int sortType) { sortType_ = sortType; }

private:
    bool resizable_ = true;
    bool sortable_ = true;
    int sortType_ = 2;
};
