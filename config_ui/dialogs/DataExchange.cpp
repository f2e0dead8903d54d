/*
 * Implements the exchange between dialog members and controls. Every number goes through the one
 * strict parser ParseWhole, used both by the exchange methods and by the static ReadNumber. Each
 * exchange method first checks failed_, so after the first Refuse the rest of one exchange is
 * skipped. Showing writes the member and clears the edit's modified flag; StoredNumber later reads
 * that flag to tell an untouched stored value from a typed one. The list helpers work on the
 * client data that the dialogs attach to each wxChoice entry.
 */
#include "config_ui/dialogs/DataExchange.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>
#include <string_view>

namespace {

// Both bounds come from the caller; for example, 1 and 256 give "between 1 and 256".
wxString RangeMessage(int64_t minimum, int64_t maximum) {
    return wxString::Format("Please enter an integer between %lld and %lld.", static_cast<long long>(minimum),
                            static_cast<long long>(maximum));
}

std::string_view Trimmed(std::string_view text) {
    // The cast to unsigned char keeps std::isspace defined for the bytes above 127 that UTF-8 text
    // can hold.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())) != 0) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.remove_suffix(1);
    }
    return text;
}

// Any whole decimal number, however large it is; nothing for text that is no number.
std::optional<int64_t> ParseWhole(const wxString& text) {
    const std::string utf8 = text.utf8_string();
    std::string_view number = Trimmed(utf8);
    bool negative = false;
    if (!number.empty() && (number.front() == '+' || number.front() == '-')) {
        negative = number.front() == '-';
        number.remove_prefix(1);
    }
    // After an optional sign the first character must be a digit, so "--5", "+ 5" and an empty or
    // blank text are refused before from_chars runs.
    if (number.empty() || std::isdigit(static_cast<unsigned char>(number.front())) == 0) {
        return std::nullopt;
    }
    uint64_t magnitude = 0;
    const char* end = number.data() + number.size();
    const auto result = std::from_chars(number.data(), end, magnitude);
    // from_chars must consume everything that is left, so "12a" and "1 2" stop early and are
    // refused; only the outer blanks were trimmed.
    if (result.ptr != end) {
        return std::nullopt;
    }
    // Too large for any range we check: saturate so that the range check refuses it.
    constexpr uint64_t kLimit = uint64_t{1} << 62;
    // Example: "99999999999999999999" overflows uint64_t and becomes 2^62, which fails any int32
    // range instead of wrapping; 2^62 still fits int64_t, so the negation below cannot overflow.
    if (result.ec == std::errc::result_out_of_range || magnitude > kLimit) {
        magnitude = kLimit;
    }
    const auto signedMagnitude = static_cast<int64_t>(magnitude);
    return negative ? -signedMagnitude : signedMagnitude;
}

} // namespace

std::optional<int64_t> CDataExchange::ReadNumber(const wxString& text, int64_t minimum, int64_t maximum) {
    const std::optional<int64_t> value = ParseWhole(text);
    if (!value || *value < minimum || *value > maximum) {
        return std::nullopt;
    }
    return value;
}

// failed_ is set first, so every later call of this exchange is skipped. The message is modal on
// the control's top-level window; the focus and selection then put the operator back on the
// refused text.
bool CDataExchange::Refuse(wxWindow& control, const wxString& message) {
    failed_ = true;
    wxMessageBox(message, kProgramTitle, wxOK | wxICON_EXCLAMATION, wxGetTopLevelParent(&control));
    control.SetFocus();
    if (auto* edit = dynamic_cast<wxTextCtrl*>(&control)) {
        edit->SelectAll();
    }
    return false;
}

template <typename Member>
bool CDataExchange::ExchangeNumber(wxTextCtrl& edit, Member& value, int64_t minimum, int64_t maximum) {
    if (failed_) {
        return false;
    }
    if (!IsReading()) {
        // Show writes the member as decimal text; DiscardEdits clears the modified flag, so
        // StoredNumber treats the field as untouched until the operator types.
        edit.ChangeValue(wxString::Format("%lld", static_cast<long long>(value)));
        edit.DiscardEdits();
        return true;
    }
    const wxString text = edit.GetValue();
    // The text is parsed twice so the two refusals differ: text that is no number gets the plain
    // message, and a number outside the range gets RangeMessage.
    if (!ParseWhole(text)) {
        return Refuse(edit, "Please enter an integer.");
    }
    const std::optional<int64_t> number = ReadNumber(text, minimum, maximum);
    if (!number) {
        return Refuse(edit, RangeMessage(minimum, maximum));
    }
    // The caller's range must fit Member; the dialogs pass 0 or 1 up to the int32 maximum, or 1 to
    // 256, and all of these fit both int32_t and uint32_t.
    value = static_cast<Member>(*number);
    return true;
}

bool CDataExchange::Number(wxTextCtrl& edit, int32_t& value, int64_t minimum, int64_t maximum) {
    return ExchangeNumber(edit, value, minimum, maximum);
}

bool CDataExchange::Number(wxTextCtrl& edit, uint32_t& value, int64_t minimum, int64_t maximum) {
    return ExchangeNumber(edit, value, minimum, maximum);
}

template <typename Member>
bool CDataExchange::ExchangeStoredNumber(wxTextCtrl& edit, Member& value, int64_t minimum, int64_t maximum) {
    // Only an unedited read, while the exchange has not failed, keeps the member. A failed
    // exchange goes on to ExchangeNumber, which returns false.
    if (IsReading() && !failed_ && !edit.IsModified()) {
        return true;
    }
    return ExchangeNumber(edit, value, minimum, maximum);
}

bool CDataExchange::StoredNumber(wxTextCtrl& edit, int32_t& value, int64_t minimum, int64_t maximum) {
    return ExchangeStoredNumber(edit, value, minimum, maximum);
}

bool CDataExchange::StoredNumber(wxTextCtrl& edit, uint32_t& value, int64_t minimum, int64_t maximum) {
    return ExchangeStoredNumber(edit, value, minimum, maximum);
}

bool CDataExchange::Text(wxTextCtrl& edit, plx::CAStr& value, std::size_t maxLength) {
    if (failed_) {
        return false;
    }
    if (!IsReading()) {
        edit.ChangeValue(
            AnsiToWx(std::string_view(value.c_str(), static_cast<std::size_t>(value.GetLength()))));
        edit.DiscardEdits();
        // The limit is never below the shown text's length: a 40-byte value with maxLength 32 gets
        // a limit of 40.
        if (maxLength != kAnyLength) {
            edit.SetMaxLength(std::max(maxLength, static_cast<std::size_t>(value.GetLength())));
        }
        return true;
    }
    const std::string text = WxToAnsi(edit.GetValue());
    // The length counts bytes of the ANSI text, not wxString characters.
    if (maxLength != kAnyLength && text.size() > maxLength) {
        return Refuse(edit, wxString::Format("Please enter no more than %zu characters.", maxLength));
    }
    value = plx::CAStr(text.c_str(), static_cast<int>(text.size()));
    return true;
}

bool CDataExchange::Check(wxCheckBox& box, int32_t& value) {
    if (failed_) {
        return false;
    }
    if (IsReading()) {
        value = box.GetValue() ? 1 : 0;
    } else {
        box.SetValue(value != 0);
    }
    return true;
}

bool CDataExchange::Check(wxToggleButton& button, int32_t& value) {
    if (failed_) {
        return false;
    }
    if (IsReading()) {
        value = button.GetValue() ? 1 : 0;
    } else {
        button.SetValue(value != 0);
    }
    return true;
}

bool CDataExchange::Radio(std::span<wxRadioButton* const> group, int32_t& index) {
    if (failed_) {
        return false;
    }
    if (IsReading()) {
        // When no button of the group is checked, index keeps its previous value.
        for (std::size_t i = 0; i < group.size(); ++i) {
            if (group[i]->GetValue()) {
                index = static_cast<int32_t>(i);
                break;
            }
        }
    } else if (index >= 0 && static_cast<std::size_t>(index) < group.size()) {
        // An index outside the group, such as -1, checks no button and leaves the others as they
        // are.
        group[static_cast<std::size_t>(index)]->SetValue(true);
    }
    return true;
}

int CDataExchange::FindPrefix(const wxChoice& list, const wxString& prefix) {
    // The prefix and each entry are both lowercased, and the first match in list order wins:
    // prefix "1" in the list "1", "1.5", "2" finds "1".
    const wxString lowerPrefix = prefix.Lower();
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        if (list.GetString(i).Lower().StartsWith(lowerPrefix)) {
            return static_cast<int>(i);
        }
    }
    return wxNOT_FOUND;
}

int CDataExchange::FindData(const wxChoice& list, intptr_t data) {
    for (unsigned int i = 0; i < list.GetCount(); ++i) {
        if (ItemData(list, static_cast<int>(i)) == data) {
            return static_cast<int>(i);
        }
    }
    return wxNOT_FOUND;
}

intptr_t CDataExchange::ItemData(const wxChoice& list, int index) {
    // Turns the entry's client-data pointer back into the integer that the dialog stored with
    // Append.
    return reinterpret_cast<intptr_t>(list.GetClientData(static_cast<unsigned int>(index)));
}
