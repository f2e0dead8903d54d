#pragma once

#include "foundation/strings/AStr.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

class wxCheckBox;
class wxChoice;
class wxRadioButton;
class wxTextCtrl;
class wxToggleButton;
class wxWindow;

// Moves a dialog's values between its members and its controls in one direction. Showing puts the
// members into the controls; reading takes them back with their checks. The first value that
// fails its check is reported to the operator (the message names the range or the length), gets
// the focus, leaves its member as it was and ends the exchange: every later call does nothing, so
// a dialog reads all its fields through one exchange and asks Failed() once.
class CDataExchange {
public:
    enum class Direction { Show, Read };

    explicit CDataExchange(Direction direction) : direction_(direction) {}

    bool IsReading() const { return direction_ == Direction::Read; }
    bool Failed() const { return failed_; }

    // A whole number in minimum..maximum; signed and unsigned members share the one strict reading.
    bool Number(wxTextCtrl& edit, int32_t& value, int64_t minimum, int64_t maximum);
    bool Number(wxTextCtrl& edit, uint32_t& value, int64_t minimum, int64_t maximum);
    // As Number, for a value the document brought along: while the operator has not edited the
    // shown text, the member keeps its value unchecked, so a stored document can always be
    // confirmed unchanged; edited text is checked as by Number.
    bool StoredNumber(wxTextCtrl& edit, int32_t& value, int64_t minimum, int64_t maximum);
    bool StoredNumber(wxTextCtrl& edit, uint32_t& value, int64_t minimum, int64_t maximum);
    // Text of at most maxLength characters (bytes of the ANSI code page), or of any length. Shown
    // text sets the edit's limit, never below the text's own length, since the toolkit empties an
    // edit whose text is longer than its limit; so an over-long stored text is shown whole and
    // refused when read.
    static constexpr std::size_t kAnyLength = 0;
    bool Text(wxTextCtrl& edit, plx::CAStr& value, std::size_t maxLength = kAnyLength);
    bool Check(wxCheckBox& box, int32_t& value);
    bool Check(wxToggleButton& button, int32_t& value);
    // The index of the selected button of a group.
    bool Radio(std::span<wxRadioButton* const> group, int32_t& index);

    // The value of text read strictly as a decimal whole number (blanks around it and one sign
    // allowed) when it lies in minimum..maximum.
    static std::optional<int64_t> ReadNumber(const wxString& text, int64_t minimum, int64_t maximum);
    // The first entry that begins with `prefix`, ignoring case, or wxNOT_FOUND.
    static int FindPrefix(const wxChoice& list, const wxString& prefix);
    // The first entry whose client data is `data`, or wxNOT_FOUND.
    static int FindData(const wxChoice& list, intptr_t data);
    // The client data of an entry.
    static intptr_t ItemData(const wxChoice& list, int index);

    // Reports a refused value: the message, then the focus on its control with its text selected.
    // The exchange has failed; returns false.
    bool Refuse(wxWindow& control, const wxString& message);

private:
    template <typename Member>
    bool ExchangeNumber(wxTextCtrl& edit, Member& value, int64_t minimum, int64_t maximum);
    template <typename Member>
    bool ExchangeStoredNumber(wxTextCtrl& edit, Member& value, int64_t minimum, int64_t maximum);
    Direction direction_;
    bool failed_ = false;
};
