#pragma once

#include "connector/pages/PropertyPageImpl.h"

#include <string>

// The "Transmission" page: packet size, time-out, delimiter, keystrokes and the prefix and postfix
// that the control adds to the data it delivers.
class CPropTransmission final : public PropertyPageImpl<CPropTransmission> {
public:
    static constexpr PageKind kKind = PageKind::Transmission;
    static constexpr int kTitleId = VarnexStringId::TransmissionTitle;
    static constexpr int kDescriptionId = VarnexStringId::TransmissionDescription;

    // Control ids of the page's window.
    enum ControlId : int {
        kNoOfBytesEdit = 222,
        kTimeoutEdit = 223,
        kInfiniteCheck = 224,
        kDelimiterEdit = 225,
        kIncludeDelimiterCheck = 226,
        kUseDelimiterCheck = 227,
        kSendKeyStrokesCheck = 228,
        kPrefixList = 236,
        kPostfixList = 237,
    };

    static PageProperties Properties();

    // A typed number: signed decimal, 0 for text that is not a number, clamped to 32 bits.
    static LONG ParseNumber(std::u16string_view text);

    void AfterLoad(DISPID) {}
    void ShowValue(DISPID dispid);
    void ShowLists();

    // IPageEvents
    void OnSelected(int id, int index) override;
    void OnTextChanged(int id, const std::u16string& text) override;
    void OnClicked(int id, bool checked) override;

private:
    // Timeout read-only while Infinite is checked; Delimiter read-only and Include Delimiter
    // disabled while Use Delimiter is not.
    void ShowDependentStates();
};
