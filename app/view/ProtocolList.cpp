#include "app/view/ProtocolList.h"

#include "app/WxAnsiText.h"

#include <algorithm>

namespace {

// The beginning of a text in the ANSI code page that holds, whole, every character a line shows and
// the one after them: no ANSI code page takes more than two bytes for a character.
std::string_view ShowablePart(std::string_view text) {
    return text.substr(0, 2 * (CProtocolList::kShownCharacters + 1));
}

} // namespace

CProtocolList::CProtocolList(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxListCtrl(parent, id, pos, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_VIRTUAL) {}

plx::CAStr CProtocolList::DateText(const platform::LocalTime& moment) {
    plx::CAStr text;
    text.Format("%02d.%02d.%02d", moment.day, moment.month, moment.year % 100);
    return text;
}

plx::CAStr CProtocolList::TimeText(const platform::LocalTime& moment) {
    plx::CAStr text;
    text.Format("%02d:%02d:%02d", moment.hour, moment.minute, moment.second);
    return text;
}

CProtocolList::Line CProtocolList::MakeLine(ProtocolEntryType type, std::time_t moment,
                                            std::string_view text) {
    const platform::LocalTime local = platform::ToLocalTime(timespec{moment, 0});
    return {type, AnsiToWx(DateText(local).c_str()), AnsiToWx(TimeText(local).c_str()), ShownText(text)};
}

wxString CProtocolList::ShownText(std::string_view text) {
    // Cut as characters, not bytes: a cut never splits a character of a two-byte code page.
    wxString shown = AnsiToWx(ShowablePart(text));
    if (shown.length() > kShownCharacters) {
        shown.Truncate(kShownCharacters);
        shown += kCutMark;
    }
    return shown;
}

void CProtocolList::Add(Line line) {
    Flush();
    lines_.push_front(std::move(line));
    lines_.resize(LinesAfter(lines_.size() - 1, 1));
    Show();
}

void CProtocolList::Queue(ProtocolEntryType type, std::time_t moment, std::string_view text) {
    const size_t index = queuedCount_ % kMaxLines;
    if (index == queued_.size()) {
        queued_.emplace_back();
    }
    // Assigning into a slot used before reuses its storage: a flood queues without allocating.
    QueuedLine& slot = queued_[index];
    slot.type = type;
    slot.moment = moment;
    slot.text.assign(ShowablePart(text));
    ++queuedCount_;
}

size_t CProtocolList::LinesAfter(size_t held, size_t added) {
    const size_t total = held + added;
    if (total <= kMaxLines) {
        return total;
    }
    // The first line beyond kMaxLines cuts to kKeptLines; from there every (kMaxLines -
    // kKeptLines + 1) lines make one more cut.
    return kKeptLines + (total - kMaxLines - 1) % (kMaxLines - kKeptLines + 1);
}

void CProtocolList::Flush() {
    if (queuedCount_ == 0) {
        return;
    }
    const size_t kept = LinesAfter(lines_.size(), queuedCount_);
    // Only the newest `kept` of the old and the queued lines stay: the queued lines that do, oldest
    // first, go on top of the old lines that do.
    const size_t shown = std::min(kept, std::min(queuedCount_, queued_.size()));
    lines_.resize(kept - shown);
    Line line{eProtocolData, wxString(), wxString(), wxString()};
    std::time_t lineMoment = -1;
    for (size_t k = queuedCount_ - shown; k < queuedCount_; ++k) {
        const QueuedLine& queued = queued_[k % kMaxLines];
        if (queued.moment != lineMoment) {
            line = MakeLine(queued.type, queued.moment, queued.text);
            lineMoment = queued.moment;
        } else {
            line.type = queued.type;
            line.text = ShownText(queued.text);
        }
        lines_.push_front(line);
    }
    queuedCount_ = 0;
    Show();
    // The list lays its lines out only when the event loop goes idle, and paints nothing until
    // then, which a flood of packets can put off for as long as it lasts: lay out and paint now.
    Update();
}

void CProtocolList::Show() {
    SetItemCount(static_cast<long>(lines_.size()));
    // Every line moved down: the lines are painted again, but not the column headers, which are
    // the most costly part of a repaint and never change here.
    if (lines_.empty()) {
        Refresh();
    } else {
        RefreshItems(0, static_cast<long>(lines_.size()) - 1);
    }
}

void CProtocolList::Clear() {
    queued_.clear();
    queuedCount_ = 0;
    lines_.clear();
    Show();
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
