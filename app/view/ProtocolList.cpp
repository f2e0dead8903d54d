#include "app/view/ProtocolList.h"

CProtocolList::CProtocolList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL) {}

void CProtocolList::Add(Line line) {
    queued_.push_back(std::move(line));
    Flush();
}

void CProtocolList::Flush() {
    if (queued_.empty()) {
        return;
    }
    for (Line& line : queued_) {
        lines_.push_front(std::move(line));
        if (lines_.size() > kMaxLines) {
            lines_.resize(kKeptLines);
        }
    }
    queued_.clear();
    SetItemCount(static_cast<long>(lines_.size()));
    Refresh();
}

void CProtocolList::Clear() {
    queued_.clear();
    lines_.clear();
    SetItemCount(0);
    Refresh();
}

wxString CProtocolList::OnGetItemText(long item, long column) const {
    const Line& line = lines_.at(static_cast<size_t>(item));
    switch (column) {
    case 1:
        return line.date;
    case 2:
        return line.time;
    case 3:
        return line.text;
    default:
        return wxString();
    }
}

int CProtocolList::OnGetItemImage(long item) const {
    return lines_.at(static_cast<size_t>(item)).type;
}

int CProtocolList::OnGetItemColumnImage(long item, long column) const {
    return column == 0 ? OnGetItemImage(item) : -1;
}
