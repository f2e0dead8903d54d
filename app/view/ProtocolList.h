#pragma once

#include "app/view/AcquisitionTypes.h"

#include <wx/listctrl.h>
#include <wx/string.h>

#include <deque>
#include <vector>

// The protocol list: a report list whose lines are the newest on top, at most kMaxLines before
// it is cut to its kKeptLines newest. The lines live here and the list shows them (a virtual
// list), so a line costs no window work of its own. A line either shows at once or waits in a
// queue that Flush shows in one update, so that a flood of packets costs the window one update
// per event-loop turn instead of one per packet; the lines are the same either way.
class CProtocolList : public wxListCtrl {
public:
    static constexpr size_t kMaxLines = 1000;
    static constexpr size_t kKeptLines = 500;

    struct Line {
        ProtocolEntryType type;
        wxString date;
        wxString time;
        wxString text;
    };

    CProtocolList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // Shows the queued lines, then this one.
    void Add(Line line);
    void Queue(Line line) { queued_.push_back(std::move(line)); }
    void Flush();
    void Clear();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    std::deque<Line> lines_;
    std::vector<Line> queued_;
};
