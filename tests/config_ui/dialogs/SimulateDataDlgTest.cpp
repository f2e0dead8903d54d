/*
 * Checks how the simulate-data dialog's text box fills its data member on OK. Real keystrokes go
 * through wxUIActionSimulator, so the dialog must be on screen and the box focused before typing.
 * Each test runs the fixture's single dialog once under the scoped modal answers; the last test
 * builds a second dialog object for a second run.
 */
#include "config_ui/dialogs/SimulateDataDlg.h"

#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <clocale>
#include <string>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

namespace {

class SimulateDataDlgTest : public testing::Test {
protected:
    CSimulateDataDlg dialog_;
    ScopedModalAnswers answers_;
};

TEST_F(SimulateDataDlgTest, TypedLinesArriveWithDeviceLineBreaks) {
    const int result = answers_.RunModal(dialog_, [&] {
        auto& edit = Find<wxTextCtrl>(dialog_, CSimulateDataDlg::kData);
        // Simulated keys go to the focused window, so the dialog must be shown and the box must
        // hold the focus before typing.
        ASSERT_TRUE(testing_support::WaitUntilShown(dialog_));
        edit.SetFocus();
        ASSERT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &edit; }));
        wxUIActionSimulator keys;
        keys.Char('a');
        keys.Char(WXK_RETURN);
        keys.Char('b');
        EXPECT_TRUE(YieldUntil([&] { return edit.GetValue() == "a\nb"; })) << edit.GetValue();
        EXPECT_TRUE(dialog_.IsModal()) << "Enter must make a new line, not end the dialog";
        Press(dialog_, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // The box holds a bare newline, and data carries it as CR LF.
    EXPECT_EQ(dialog_.data, "a\r\nb");
}

// The data box has the keyboard from the start: a blank typed at once is data, where a focused OK
// button would take it for a click and run OnData with nothing.
TEST_F(SimulateDataDlgTest, WhatIsTypedAsTheDialogShowsLandsInTheDataBox) {
    auto& edit = Find<wxTextCtrl>(dialog_, CSimulateDataDlg::kData);
    const int result = RunAndEnd(answers_, dialog_, [&] {
        TypeOnceItHasTheKeyboard(dialog_, " x");
        // Waiting also stops when the dialog has ended. A key that closed the dialog then fails at
        // once on the next check instead of running out the wait.
        EXPECT_TRUE(YieldUntil([&] { return edit.GetValue() == " x" || !dialog_.IsModal(); }));
        ASSERT_TRUE(dialog_.IsModal()) << "the keys ended the dialog";
        EXPECT_EQ(edit.GetValue(), " x");
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(dialog_.data, "");
}

TEST_F(SimulateDataDlgTest, TextIsConvertedToTheCodePageWhateverTheLocale) {
    // The C locale's own conversion gives nothing for a non-ASCII text.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const int result = answers_.RunModal(dialog_, [&] {
        Find<wxTextCtrl>(dialog_, CSimulateDataDlg::kData).ChangeValue(wxString::FromUTF8("\xC3\xA4"));
        Press(dialog_, wxID_OK);
    });
    // Restored straight after the run, so later tests see the previous locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(result, wxID_OK);
    // The UTF-8 text set in the box comes out as a single byte.
    EXPECT_EQ(dialog_.data, "\xE4");
}

TEST_F(SimulateDataDlgTest, EmptyOkGivesAnEmptyTextAndCancelNone) {
    EXPECT_EQ(answers_.RunModal(dialog_, [&] { Press(dialog_, wxID_OK); }), wxID_OK);
    EXPECT_EQ(dialog_.data, "");
    // A fresh dialog, since dialog_ has already ended. Setting x and pressing Cancel must leave
    // its data empty.
    CSimulateDataDlg cancelled;
    const int result = answers_.RunModal(cancelled, [&] {
        Find<wxTextCtrl>(cancelled, CSimulateDataDlg::kData).ChangeValue("x");
        Press(cancelled, wxID_CANCEL);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(cancelled.data, "");
}

} // namespace
