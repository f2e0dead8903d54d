/*
 * Drives the Transmission page: number edits, check boxes, a delimiter edit, and two editable
 * prefix and postfix lists, each bound to a property through small tables of DISPID and control
 * id. ShowValue moves one current value into its control, and OnSelected, OnTextChanged and
 * OnClicked write user edits back into the values and mark the page dirty. The prefix and postfix
 * lists show labels but store escape-coded texts. ShowDependentStates keeps the timeout edit, the
 * delimiter edit and the include-delimiter box in step with the Infinite and UseDelimiter flags.
 */
#include "connector/pages/PropTransmission.h"

#include "connector/control/VarnexDispIds.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

using Id = CPropTransmission::ControlId;

// The Infinite, UseDelimiter and other flags are stored as -1 or 0, and both numbers as LONG.
constexpr std::array kProperties{
    PageProperty{VarnexDispId::NoOfBytes, PageValueKind::Number},
    PageProperty{VarnexDispId::Timeout, PageValueKind::Number},
    PageProperty{VarnexDispId::Timeout_Infinite, PageValueKind::Flag},
    PageProperty{VarnexDispId::Delimiter, PageValueKind::Text},
    PageProperty{VarnexDispId::UseDelimiter, PageValueKind::Flag},
    PageProperty{VarnexDispId::IncludeDelimiter, PageValueKind::Flag},
    PageProperty{VarnexDispId::SendKeyStrokes, PageValueKind::Flag},
    PageProperty{VarnexDispId::Prefix, PageValueKind::Text},
    PageProperty{VarnexDispId::Postfix, PageValueKind::Text},
};

// The prefix and postfix lists: what the list shows and the escape-coded text it stands for.
struct FixEntry {
    std::u16string_view shown;
    std::u16string_view stored;
};

// A list index is a row index here; the first row shows a blank label and stores an empty prefix
// or postfix.
constexpr std::array kFixEntries{
    FixEntry{u" ", u""},
    FixEntry{u"\\n - LF", u"\\n"},
    FixEntry{u"\\r - CR", u"\\r"},
    FixEntry{u"\\t - TAB", u"\\t"},
    FixEntry{u"\\1 - Crs Up", u"\\1"},
    FixEntry{u"\\2 - Crs Down", u"\\2"},
    FixEntry{u"\\3 - Crs Left", u"\\3"},
    FixEntry{u"\\4 - Crs Right", u"\\4"},
    FixEntry{u"\\5 - Page Up", u"\\5"},
    FixEntry{u"\\6 - Page Down", u"\\6"},
};

struct Binding {
    DISPID dispid;
    int id;
};

constexpr std::array kNumberEdits{
    Binding{VarnexDispId::NoOfBytes, Id::kNoOfBytesEdit},
    Binding{VarnexDispId::Timeout, Id::kTimeoutEdit},
};

constexpr std::array kChecks{
    Binding{VarnexDispId::Timeout_Infinite, Id::kInfiniteCheck},
    Binding{VarnexDispId::UseDelimiter, Id::kUseDelimiterCheck},
    Binding{VarnexDispId::IncludeDelimiter, Id::kIncludeDelimiterCheck},
    Binding{VarnexDispId::SendKeyStrokes, Id::kSendKeyStrokesCheck},
};

constexpr std::array kFixLists{
    Binding{VarnexDispId::Prefix, Id::kPrefixList},
    Binding{VarnexDispId::Postfix, Id::kPostfixList},
};

template <size_t N>
const Binding* FindById(const std::array<Binding, N>& table, int id) {
    const auto found =
        std::find_if(table.begin(), table.end(), [id](const Binding& row) { return row.id == id; });
    // Returns a pointer into the static table, or nullptr when no row matches.
    return found != table.end() ? &*found : nullptr;
}

template <size_t N>
const Binding* FindByDispid(const std::array<Binding, N>& table, DISPID dispid) {
    const auto found = std::find_if(table.begin(), table.end(),
                                    [dispid](const Binding& row) { return row.dispid == dispid; });
    return found != table.end() ? &*found : nullptr;
}

// A shown text of the list becomes its stored text; any other text is stored as typed.
std::u16string StoredFix(std::u16string_view text) {
    const auto found = std::find_if(kFixEntries.begin(), kFixEntries.end(),
                                    [text](const FixEntry& e) { return e.shown == text; });
    // e.g. a typed "\n - LF" is stored as "\n", while "abc" is stored as "abc".
    return std::u16string(found != kFixEntries.end() ? found->stored : text);
}

std::u16string DecimalText(LONG value) {
    const std::string digits = std::to_string(value);
    // to_string gives only ASCII digits and a minus sign, so widening each char to char16_t is
    // exact.
    return {digits.begin(), digits.end()};
}

} // namespace

PageProperties CPropTransmission::Properties() {
    return kProperties;
}

// Reads leading blanks and tabs, an optional sign and the longest run of digits; anything after is
// ignored, and no digits gives 0, e.g. " -42x" gives -42 and "+" gives 0.
LONG CPropTransmission::ParseNumber(std::u16string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // The cap of max+1 lets negative input reach LONG's minimum, while positive input is cut back
    // to the maximum.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<LONG>::max()} + 1;
    int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        // Capping at every step keeps magnitude*10 far from int64 overflow however many digits are
        // typed.
        magnitude = std::min(magnitude * 10 + (text[i] - u'0'), kLimit);
    }
    // e.g. "-99999999999" gives -2147483648 and "99999999999" gives 2147483647.
    const int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    return static_cast<LONG>(value);
}

void CPropTransmission::ShowLists() {
    std::vector<std::u16string> shown;
    for (const FixEntry& entry : kFixEntries) {
        // Both lists get the same labels, so any list index maps straight into kFixEntries.
        shown.emplace_back(entry.shown);
    }
    for (const Binding& list : kFixLists) {
        View()->SetItems(list.id, shown);
    }
}

void CPropTransmission::ShowDependentStates() {
    const bool infinite = Values().CurrentNumber(VarnexDispId::Timeout_Infinite) != 0;
    const bool useDelimiter = Values().CurrentNumber(VarnexDispId::UseDelimiter) != 0;
    // An infinite timeout makes the timeout edit read-only; without a delimiter, the delimiter
    // edit is read-only and the include-delimiter box is disabled.
    View()->SetEditable(Id::kTimeoutEdit, !infinite);
    View()->SetEditable(Id::kDelimiterEdit, useDelimiter);
    View()->EnableControl(Id::kIncludeDelimiterCheck, useDelimiter);
}

void CPropTransmission::ShowValue(DISPID dispid) {
    const CPageValues& values = Values();
    if (const Binding* edit = FindByDispid(kNumberEdits, dispid)) {
        View()->SetText(edit->id, DecimalText(values.CurrentNumber(dispid)));
    } else if (const Binding* check = FindByDispid(kChecks, dispid)) {
        View()->SetCheck(check->id, values.CurrentNumber(dispid) != 0);
        // Any check may be one of the flags these states read, so they are refreshed after each
        // one.
        ShowDependentStates();
    } else if (dispid == VarnexDispId::Delimiter) {
        View()->SetText(Id::kDelimiterEdit, values.CurrentText(dispid));
    } else if (const Binding* list = FindByDispid(kFixLists, dispid)) {
        const std::u16string& value = values.CurrentText(dispid);
        // Looks up the stored escape text, not the label, to find the row to select.
        const auto found = std::find_if(kFixEntries.begin(), kFixEntries.end(),
                                        [&](const FixEntry& e) { return e.stored == value; });
        if (found != kFixEntries.end()) {
            View()->Select(list->id, static_cast<int>(found - kFixEntries.begin()));
        } else {
            View()->Select(list->id, -1);
            // A stored text that matches no entry, such as one the user typed, is shown as the
            // list's edit text with nothing selected.
            View()->SetText(list->id, value);
        }
    }
}

void CPropTransmission::OnSelected(int id, int index) {
    const Binding* list = FindById(kFixLists, id);
    // Deselection, ids of other controls and indexes outside the table are ignored.
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= kFixEntries.size()) {
        return;
    }
    Values().SetCurrent(list->dispid, std::u16string(kFixEntries[static_cast<size_t>(index)].stored));
    MarkDirty();
}

void CPropTransmission::OnTextChanged(int id, const std::u16string& text) {
    if (const Binding* edit = FindById(kNumberEdits, id)) {
        // Every keystroke reparses, so partial text such as "-" stores 0 until digits follow.
        Values().SetCurrent(edit->dispid, ParseNumber(text));
        MarkDirtyIfEdited(edit->dispid);
    } else if (id == Id::kDelimiterEdit) {
        Values().SetCurrent(VarnexDispId::Delimiter, text);
        MarkDirtyIfEdited(VarnexDispId::Delimiter);
    } else if (const Binding* list = FindById(kFixLists, id)) {
        // Any typed list text marks the page dirty, even one equal to the loaded value.
        Values().SetCurrent(list->dispid, StoredFix(text));
        MarkDirty();
    }
}

void CPropTransmission::OnClicked(int id, bool checked) {
    if (const Binding* check = FindById(kChecks, id)) {
        Values().SetCurrent(check->dispid, LONG{checked ? -1 : 0});
        // Without a view, only the value and the dirty state change.
        if (View() != nullptr) {
            ShowDependentStates();
        }
        MarkDirty();
    }
}
