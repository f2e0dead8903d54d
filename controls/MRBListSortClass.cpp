/*
 * Sorts a list by one column's texts. The constructor copies each item's data and column text into
 * `items_`, then points each item's data at its own entry. wx hands item data to the comparator,
 * which can then read the texts. `Sort` passes the type as the sort parameter, negated for
 * descending, and `CompareItems` picks the comparison from its magnitude. The destructor reads
 * each item's entry back through its data and restores the original value.
 */
#include "controls/MRBListSortClass.h"

#include <wx/datetime.h>
#include <wx/listctrl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

int Sign(long long value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// The 32-bit value of the leading number of a text, like atol: leading spaces, a sign, digits
// up to the first other character; no digits give 0. Too large a value becomes the nearest
// 32-bit one.
int32_t LeadingInteger(const wxString& text) {
    const std::string utf8 = text.utf8_string();
    size_t at = 0;
    while (at < utf8.size() && std::isspace(static_cast<unsigned char>(utf8[at]))) {
        ++at;
    }
    bool negative = false;
    if (at < utf8.size() && (utf8[at] == '+' || utf8[at] == '-')) {
        negative = utf8[at] == '-';
        ++at;
    }
    // Example: "99999999999" caps `magnitude` at 2^31 inside the loop, so it never overflows; it
    // then gives 2^31-1, or -2^31 when negative.
    constexpr long long limit = 1LL << 31;
    long long magnitude = 0;
    for (; at < utf8.size() && std::isdigit(static_cast<unsigned char>(utf8[at])); ++at) {
        magnitude = std::min(magnitude * 10 + (utf8[at] - '0'), limit);
    }
    return static_cast<int32_t>(negative ? -magnitude : std::min(magnitude, limit - 1));
}

// A date, with or without a time, that makes up the whole text (spaces aside).
std::optional<wxDateTime> ParsedDate(const wxString& text) {
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    wxDateTime date;
    wxString::const_iterator end;
    // The end iterator must reach the end of the text, so a date followed by other words does not
    // count as a date.
    if (!trimmed.empty() && ((date.ParseDateTime(trimmed, &end) && end == trimmed.end()) ||
                             (date.ParseDate(trimmed, &end) && end == trimmed.end()))) {
        return date;
    }
    return std::nullopt;
}

int CompareDates(const wxString& a, const wxString& b) {
    const auto first = ParsedDate(a);
    const auto second = ParsedDate(b);
    if (!first || !second) {
        // Unparsable texts sort before parsable ones, and two unparsable texts compare equal.
        return (first ? 1 : 0) - (second ? 1 : 0);
    }
    return first->IsEarlierThan(*second) ? -1 : (first->IsLaterThan(*second) ? 1 : 0);
}

int CompareFloats(const wxString& a, const wxString& b) {
    // A text with no number gives 0.
    const double first = std::strtod(a.utf8_string().c_str(), nullptr);
    const double second = std::strtod(b.utf8_string().c_str(), nullptr);
    if (std::isnan(first) || std::isnan(second)) {
        // NaN sorts after every number, and two NaNs compare equal.
        return (std::isnan(first) ? 1 : 0) - (std::isnan(second) ? 1 : 0);
    }
    return first < second ? -1 : (first > second ? 1 : 0);
}

int wxCALLBACK CompareWrapped(wxIntPtr first, wxIntPtr second, wxIntPtr sortParam) {
    return MRBListSortClass::CompareItems(reinterpret_cast<const MRBListSortItem*>(first)->text,
                                          reinterpret_cast<const MRBListSortItem*>(second)->text,
                                          static_cast<long>(sortParam));
}

} // namespace

MRBListSortClass::MRBListSortClass(wxListCtrl& list, int column) : list_(list) {
    const long count = list_.GetItemCount();
    items_.reserve(static_cast<size_t>(count));
    for (long item = 0; item < count; ++item) {
        items_.push_back(MRBListSortItem{list_.GetItemData(item), list_.GetItemText(item, column)});
    }
    for (long item = 0; item < count; ++item) {
        // Addresses are taken only after every push_back, so none is invalidated by the vector
        // growing.
        list_.SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(&items_[static_cast<size_t>(item)]));
    }
}

MRBListSortClass::~MRBListSortClass() {
    const long count = list_.GetItemCount();
    for (long item = 0; item < count; ++item) {
        // SortItems moves each item's data along with it, so the pointer still leads to that
        // item's own original value.
        list_.SetItemPtrData(item, reinterpret_cast<const MRBListSortItem*>(list_.GetItemData(item))->data);
    }
}

void MRBListSortClass::Sort(bool ascending, int type) {
    list_.SortItems(CompareWrapped, ascending ? type : -type);
}

int MRBListSortClass::CompareItems(const wxString& a, const wxString& b, long sortParam) {
    const int sign = sortParam < 0 ? -1 : 1;
    switch (std::labs(sortParam)) {
    case 1:
        // Subtracting in long long keeps extreme values from overflowing; for example INT32_MAX
        // minus INT32_MIN.
        return Sign(static_cast<long long>(LeadingInteger(a)) - LeadingInteger(b)) * sign;
    case 2:
        return Sign(a.CmpNoCase(b)) * sign;
    case 3:
        return CompareDates(a, b) * sign;
    case 4:
        return CompareFloats(a, b) * sign;
    default:
        // An unknown type makes every pair equal.
        return 0;
    }
}
