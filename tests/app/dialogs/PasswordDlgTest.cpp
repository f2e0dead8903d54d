/*
 * Runs CPasswordDlg modally in both of its modes: constructed with 1 it sets a new password, and
 * with 0 it asks for one. Clicks and keystrokes come from wxUIActionSimulator inside a CallAfter
 * queued before ShowModal. In the new-password mode, a password under four characters or a
 * confirmation that does not match is refused with a message box, both fields are cleared and
 * focus returns to the password field. The lock checkbox that is ticked then reaches
 * m_lockInterface. In the asking mode, the confirmation and lock controls are disabled but still
 * show the stored values, and any text is taken without a message. EndIfLeftOpen puts a limit on
 * each wait, so a stuck dialog fails the test instead of hanging it.
 */
#include "app/dialogs/PasswordDlg.h"

#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace testing_support;

namespace {

template <typename T>
T& Control(wxDialog& dialog, int id) {
    // Looks the child up by id and casts it to T; a wrong id or type is reported together with the
    // id.
    auto* control = dynamic_cast<T*>(dialog.FindWindow(id));
    EXPECT_NE(control, nullptr) << id;
    return *control;
}

// Types into a text box as the user does, through the X server.
void Type(wxDialog& dialog, int id, const char* text) {
    auto& edit = Control<wxTextCtrl>(dialog, id);
    edit.SetFocus();
    // The simulator types into whatever window has focus, so the keys must wait until the edit
    // really holds it.
    ASSERT_TRUE(YieldUntil([&] { return edit.HasFocus(); }));
    wxUIActionSimulator input;
    input.Text(text);
    ASSERT_TRUE(YieldUntil([&] { return edit.GetValue() == text; })) << text;
}

void Click(wxWindow& control) {
    wxUIActionSimulator input;
    // Aims at the centre of the control in screen coordinates.
    input.MouseMove(control.GetScreenRect().GetPosition() + control.GetSize() / 2);
    input.MouseClick();
}

// Clicks OK and waits until the dialog handled the click (without ending).
void ClickOkAndWait(wxDialog& dialog, bool& handled) {
    // Cleared first, so the wait below only ends on this click's handler and not on an earlier
    // one.
    handled = false;
    Click(Control<wxButton>(dialog, wxID_OK));
    // handled is set through CallAfter from the test's OK handler, so it turns true only after the
    // click's event handling has finished.
    ASSERT_TRUE(YieldUntil([&] { return handled; }));
}

// A dialog that a failed step left open is ended after a while, so the test fails instead of
// hanging. Ending a dialog from inside a nested loop would end that loop instead of the
// dialog's, so the steps end the dialog by their last click and leave the rest to its loop.
class EndIfLeftOpen {
public:
    explicit EndIfLeftOpen(wxDialog& dialog) {
        // Captures the dialog by reference, so a guard must not outlive its dialog; here both are
        // locals of the same scope.
        timer_.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
            if (dialog.IsModal()) {
                ADD_FAILURE() << "the dialog was left open";
                // wxID_ABORT makes the later ShowModal assertion fail rather than pass as OK.
                dialog.EndModal(wxID_ABORT);
            }
        });
        // Fires once after 15 seconds unless the guard, and with it the timer, has been destroyed
        // by then.
        timer_.StartOnce(15000);
    }

private:
    wxTimer timer_;
};

TEST(PasswordDlgTest, NewPasswordIsRefusedUntilTypedTwiceWithFourCharacters) {
    CPasswordDlg dialog(1, nullptr);
    bool okHandled = false;
    dialog.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent& event) {
            // Skip lets the dialog's own OK handling run after this handler.
            event.Skip();
            const EndIfLeftOpen guard(dialog);
            wxTheApp->CallAfter([&] { okHandled = true; });
        },
        wxID_OK);
    ScopedModalAnswers answers;
    // The dialog shows for real, and the two queued OK answers close the two refusal message boxes
    // in turn.
    answers.ShowNext();
    answers.Answer(wxID_OK);
    answers.Answer(wxID_OK);
    std::vector<wxString> fieldsAfterRefusal;
    const EndIfLeftOpen guard(dialog);
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(WaitUntilShown(dialog));
        // In new-password mode, the confirmation field and its label are enabled.
        EXPECT_TRUE(Control<wxTextCtrl>(dialog, CPasswordDlg::IDC_CONFIRMATION).IsEnabled());
        EXPECT_TRUE(Control<wxStaticText>(dialog, CPasswordDlg::IDC_CONFIRMATION_LABEL).IsEnabled());
        const struct {
            const char* password;
            const char* confirmation;
        } refused[] = {{"abc", "abc"}, {"abcd", "abce"}};
        for (const auto& entry : refused) {
            Type(dialog, CPasswordDlg::IDC_PASSWORD, entry.password);
            Type(dialog, CPasswordDlg::IDC_CONFIRMATION, entry.confirmation);
            ClickOkAndWait(dialog, okHandled);
            ASSERT_TRUE(dialog.IsModal());
            // Recorded right after each refusal; both fields are expected to have been emptied.
            fieldsAfterRefusal.push_back(
                Control<wxTextCtrl>(dialog, CPasswordDlg::IDC_PASSWORD).GetValue() +
                Control<wxTextCtrl>(dialog, CPasswordDlg::IDC_CONFIRMATION).GetValue());
            EXPECT_TRUE(YieldUntil(
                [&] { return Control<wxTextCtrl>(dialog, CPasswordDlg::IDC_PASSWORD).HasFocus(); }));
        }
        Type(dialog, CPasswordDlg::IDC_PASSWORD, "abcd");
        Type(dialog, CPasswordDlg::IDC_CONFIRMATION, "abcd");
        // Ticks the interface lock so that its value can be checked in m_lockInterface after OK.
        Click(Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_INTERFACE));
        ASSERT_TRUE(YieldUntil(
            [&] { return Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_INTERFACE).GetValue(); }));
        // The last click ends the dialog, so there is no wait here; the flag is checked after
        // ShowModal returns.
        okHandled = false;
        Click(Control<wxButton>(dialog, wxID_OK));
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    // The call the last click's handler queued runs while its flag still exists, not in a later test.
    EXPECT_TRUE(YieldUntil([&] { return okHandled; }));

    ASSERT_EQ(answers.Shown().size(), 3u);
    EXPECT_EQ(answers.Shown()[0].title, "Password");
    EXPECT_EQ(answers.Shown()[1].message, "The password must contain at least four characters.");
    EXPECT_EQ(answers.Shown()[2].message,
              "The passwords you typed do not match.\nPlease type the same password in both text boxes.");
    // Two empty strings: each refusal cleared both fields.
    EXPECT_EQ(fieldsAfterRefusal, (std::vector<wxString>{"", ""}));
    EXPECT_EQ(dialog.m_password, "abcd");
    EXPECT_EQ(dialog.m_lockInterface, 1);
    // The preferences lock was never clicked, so it stays 0.
    EXPECT_EQ(dialog.m_lockPreferences, 0);
}

TEST(PasswordDlgTest, AskingForThePasswordShowsTheStoredLocksDisabledAndTakesAnyText) {
    CPasswordDlg dialog(0, nullptr);
    // The stored preferences lock is 1 while both lock boxes are disabled, so the test can show a
    // disabled box still displays its value.
    dialog.m_lockInterfaceEnabled = 0;
    dialog.m_lockPreferencesEnabled = 0;
    dialog.m_lockPreferences = 1;
    ScopedModalAnswers answers;
    answers.ShowNext();
    const EndIfLeftOpen guard(dialog);
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(WaitUntilShown(dialog));
        EXPECT_FALSE(Control<wxTextCtrl>(dialog, CPasswordDlg::IDC_CONFIRMATION).IsEnabled());
        EXPECT_FALSE(Control<wxStaticText>(dialog, CPasswordDlg::IDC_CONFIRMATION_LABEL).IsEnabled());
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_INTERFACE).IsEnabled());
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_INTERFACE).GetValue());
        EXPECT_FALSE(Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_PREFERENCES).IsEnabled());
        EXPECT_TRUE(Control<wxCheckBox>(dialog, CPasswordDlg::IDC_LOCK_PREFERENCES).GetValue());
        // Two characters pass here, where the new-password mode asks for at least four.
        Type(dialog, CPasswordDlg::IDC_PASSWORD, "ab");
        Click(Control<wxButton>(dialog, wxID_OK));
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    // Only the dialog itself was shown; no message box was raised.
    EXPECT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(dialog.m_password, "ab");
}

} // namespace
