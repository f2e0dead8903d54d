/*
 * Tests CDataExchange, which moves values between controls and variables. ReadNumber accepts only
 * whole decimal numbers in a range. An exchange either shows values in controls or reads them
 * back, in the order its calls are made, and stops at the first refused field with a message and
 * the focus on that control. Lookups in a choice go by text prefix or by item data. ExchangeDialog
 * binds three edits to fields with starting values, so a test can see which fields a failed read
 * left unchanged.
 */
#include "config_ui/dialogs/DataExchange.h"

#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdint>
#include <optional>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;

namespace {

TEST(DataExchange, ReadsOnlyWholeDecimalNumbersWithinTheirRange) {
    struct Case {
        const char* text;
        int64_t minimum;
        int64_t maximum;
        // An empty value means the text must be refused.
        std::optional<int64_t> value;
    };
    // Surrounding blanks and a leading plus are accepted; hex, fractions, trailing letters, a bare
    // sign and empty text are not. "4294967297" is 2^32+1, which would wrap to 1 inside the range
    // in 32 bits, so it checks that oversized values are refused rather than wrapped.
    const Case cases[] = {
        {"256", 1, 256, 256},
        {" 17 ", 1, 256, 17},
        {"+5", 0, 10, 5},
        {"-1", 0, 2147483647, std::nullopt},
        {"-1", -5, 5, -1},
        {"0", 1, 256, std::nullopt},
        {"300", 1, 256, std::nullopt},
        {"abc", 1, 256, std::nullopt},
        {"12abc", 1, 256, std::nullopt},
        {"0x10", 0, 100, std::nullopt},
        {"1.5", 0, 100, std::nullopt},
        {"", 0, 100, std::nullopt},
        {"-", 0, 100, std::nullopt},
        {"2147483647", 1, 2147483647, 2147483647},
        {"2147483648", 1, 2147483647, std::nullopt},
        {"4294967297", 1, 2147483647, std::nullopt},
        {"99999999999999999999999", 1, 2147483647, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDataExchange::ReadNumber(c.text, c.minimum, c.maximum), c.value) << '"' << c.text << '"';
    }
}

// A dialog with two number edits and a text edit of at most 3 characters.
class ExchangeDialog : public wxDialog {
public:
    ExchangeDialog() : wxDialog(nullptr, wxID_ANY, "Exchange") {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        first = new wxTextCtrl(this, wxID_ANY);
        second = new wxTextCtrl(this, wxID_ANY);
        text = new wxTextCtrl(this, wxID_ANY);
        for (wxWindow* edit : {first, second, text}) {
            sizer->Add(edit);
        }
        // Sizes the dialog to fit its three edits.
        SetSizerAndFit(sizer);
    }

    // The calls run in field order (first, second, text); Failed tells whether any of them refused
    // its field.
    bool Exchange(CDataExchange::Direction direction) {
        CDataExchange exchange(direction);
        exchange.Number(*first, firstValue, 1, 256);
        exchange.Number(*second, secondValue, 0, 10);
        exchange.Text(*text, textValue, 3);
        return !exchange.Failed();
    }

    wxTextCtrl* first;
    wxTextCtrl* second;
    wxTextCtrl* text;
    // Starting values show whether a refused read overwrote a field; textValue is longer than its
    // 3-character limit on purpose.
    int32_t firstValue = 7;
    uint32_t secondValue = 3;
    plx::CAStr textValue = "abcd";
};

TEST(DataExchange, TheFirstRefusedFieldIsReportedFocusedAndEndsTheExchange) {
    ScopedModalAnswers answers;
    answers.Answer(wxID_OK);
    ExchangeDialog dialog;
    answers.RunModal(dialog, [&] {
        ASSERT_TRUE(dialog.Exchange(CDataExchange::Direction::Show));
        // Shown whole although longer than the limit, which would empty it otherwise.
        EXPECT_EQ(dialog.text->GetValue(), "abcd");
        // Both number fields are invalid, yet only the first field's message appears and it takes
        // the focus, so the exchange stops at the first refusal.
        TypeInto(*dialog.first, "x1");
        TypeInto(*dialog.second, "11");
        EXPECT_FALSE(dialog.Exchange(CDataExchange::Direction::Read));
        EXPECT_EQ(wxWindow::FindFocus(), dialog.first);
        EXPECT_EQ(dialog.firstValue, 7);
        EXPECT_EQ(dialog.secondValue, 3u);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(Messages(answers), std::vector<wxString>{"Please enter an integer."});
}

TEST(DataExchange, RangesAndLengthsAreNamedInTheirMessages) {
    ScopedModalAnswers answers;
    answers.Answer(wxID_OK);
    answers.Answer(wxID_OK);
    ExchangeDialog dialog;
    answers.RunModal(dialog, [&] {
        dialog.Exchange(CDataExchange::Direction::Show);
        // The first field still shows "7" from Show, inside 1..256, so the second field is the
        // first refusal.
        TypeInto(*dialog.second, "11");
        EXPECT_FALSE(dialog.Exchange(CDataExchange::Direction::Read));
        EXPECT_EQ(wxWindow::FindFocus(), dialog.second);
        TypeInto(*dialog.second, "10");
        // With the second field fixed at 10, the shown "abcd" breaks the 3-character limit, so the
        // text field is refused and textValue stays as it was.
        EXPECT_FALSE(dialog.Exchange(CDataExchange::Direction::Read));
        EXPECT_EQ(wxWindow::FindFocus(), dialog.text);
        EXPECT_EQ(dialog.textValue.c_str(), std::string("abcd"));
        TypeInto(*dialog.text, "xyz");
        EXPECT_TRUE(dialog.Exchange(CDataExchange::Direction::Read));
        dialog.EndModal(wxID_OK);
    });
    EXPECT_EQ(Messages(answers), (std::vector<wxString>{"Please enter an integer between 0 and 10.",
                                                        "Please enter no more than 3 characters."}));
    // Read back unchanged, as "7" was shown and never edited.
    EXPECT_EQ(dialog.firstValue, 7);
    EXPECT_EQ(dialog.secondValue, 10u);
    EXPECT_EQ(dialog.textValue.c_str(), std::string("xyz"));
}

TEST(DataExchange, ListsAreSearchedByPrefixIgnoringCaseAndByItemData) {
    wxDialog dialog(nullptr, wxID_ANY, "Lists");
    wxChoice list(&dialog, wxID_ANY);
    // Item data is stored as pointer-sized integers. FindPrefix gives the first item whose text
    // starts with the prefix, ignoring case: "o" gives 1, "Odd", before "odder". FindData gives
    // the first item with that data: 5 gives 0, not 2.
    list.Append("None", reinterpret_cast<void*>(intptr_t{5}));
    list.Append("Odd", reinterpret_cast<void*>(intptr_t{0}));
    list.Append("odder", reinterpret_cast<void*>(intptr_t{5}));
    EXPECT_EQ(CDataExchange::FindPrefix(list, "o"), 1);
    EXPECT_EQ(CDataExchange::FindPrefix(list, "ODDE"), 2);
    EXPECT_EQ(CDataExchange::FindPrefix(list, "x"), wxNOT_FOUND);
    EXPECT_EQ(CDataExchange::FindData(list, 5), 0);
    EXPECT_EQ(CDataExchange::FindData(list, 0), 1);
    EXPECT_EQ(CDataExchange::FindData(list, 7), wxNOT_FOUND);
}

} // namespace
