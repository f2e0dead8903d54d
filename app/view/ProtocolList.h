#pragma once

#include "app/view/AcquisitionTypes.h"
#include "foundation/strings/AStr.h"
#include "platform/system/LocalTime.h"

#include <wx/listctrl.h>
#include <wx/string.h>

#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// The protocol list: a report list whose lines are the newest on top, at most kMaxLines before
// it is cut to its kKeptLines newest. The lines live here and the list shows them (a virtual
// list), so a line costs no window work of its own. A line either shows at once or waits in a
// queue that Flush shows in one update, so that a flood of packets costs the window one update
// per refresh instead of one per packet; the lines are the same either way. A queued line keeps
// as much of its text as it came as a line shows, and gets its columns only if it is still among
// the lines the list keeps when it is shown: a flood queues many more lines than that.
//
// A line shows the beginning of its text only, kShownCharacters at most, and kCutMark after it when
// the text goes on: the list lays out the whole text of every line it paints, at every repaint, and
// a packet of tens of thousands of characters made each repaint take a second. What the log and the
// scripts get is not cut.
class CProtocolList : public wxListCtrl {
public:
    static constexpr size_t kMaxLines = 1000;
    static constexpr size_t kKeptLines = 500;
    // More than a column as wide as a full-HD screen shows; a multiple of three, so that a packet
    // shown in hexadecimal ("41 42 43 ") is cut after a whole byte and its blank.
    static constexpr size_t kShownCharacters = 300;
    static constexpr const char* kCutMark = "...";

    struct Line {
        ProtocolEntryType type;
        wxString date;
        wxString time;
        wxString text;
    };

    CProtocolList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size);

    // The line of a moment: its date and time columns, and the text in the ANSI code page.
    static Line MakeLine(ProtocolEntryType type, std::time_t moment, std::string_view text);
    // What a line shows of a text in the ANSI code page.
    static wxString ShownText(std::string_view text);
    // The date column "dd.MM.yy" and the time column "HH:mm:ss" of a local time.
    static plx::CAStr DateText(const platform::LocalTime& moment);
    static plx::CAStr TimeText(const platform::LocalTime& moment);

    // Shows the queued lines, then this one.
    void Add(Line line);
    // Queues a line of the moment with the text in the ANSI code page.
    void Queue(ProtocolEntryType type, std::time_t moment, std::string_view text);
    void Flush();
    void Clear();

protected:
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemImage(long item) const override;
    int OnGetItemColumnImage(long item, long column) const override;

private:
    struct QueuedLine {
        ProtocolEntryType type = eProtocolData;
        std::time_t moment = 0;
        std::string text;
    };

    // How many lines the list holds after `added` more lines were added one by one to `held`.
    static size_t LinesAfter(size_t held, size_t added);
    void Show();

    std::deque<Line> lines_;
    // The newest queued lines, at most kMaxLines, in a ring whose slots are reused; queuedCount_
    // counts every line queued since the last flush.
    std::vector<QueuedLine> queued_;
    size_t queuedCount_ = 0;
};
