/*
 * Drives a real CInputBox through its modal loop with simulated keyboard input, checking that a
 * refused number keeps the box open, that multi-line text comes back with CR LF line ends, and
 * that Escape cancels. RunBox queues the operator steps with CallAfter before calling ShowModal,
 * so they run inside the box's own event loop once it is on screen. ScopedModalAnswers records
 * every dialog and message box shown and answers message boxes from a queue. Simulated input
 * arrives asynchronously, so Type and YieldUntil keep processing events until the edit shows the
 * expected text.
 */
#include "app/dialogs/InputBox.h"
#include "app/dialogs/InputValidation.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using testing_support::ScopedModalAnswers;
using testing_support::YieldUntil;

// The callers dereference the result, so id must name a wxTextCtrl of the box.
wxTextCtrl* EditOf(CInputBox& box, int id) {
    return dynamic_cast<wxTextCtrl*>(box.FindWindow(id));
}

// Shows the box for real and runs operator once it is on screen; returns the dialog's result.
int RunBox(CInputBox& box, ScopedModalAnswers& answers, const std::function<void()>& operatorSteps) {
    // The box itself is let through to show for real, and it becomes entry 0 of Shown().
    answers.ShowNext();
    // Queued before ShowModal, so the steps run from inside the modal loop; box and answers stay
    // alive because ShowModal only returns once the steps have ended the dialog.
    wxTheApp->CallAfter([&] {
        ASSERT_TRUE(testing_support::WaitUntilShown(box));
        operatorSteps();
    });
    return box.ShowModal();
}

// Types text as the keyboard would, into the focused edit, and waits until it arrived.
void Type(wxTextCtrl& edit, const char* text, const wxString& expected) {
    wxUIActionSimulator input;
    input.Text(text);
    // Only an EXPECT, so a slow or wrong echo is reported but the steps go on.
    EXPECT_TRUE(YieldUntil([&] { return edit.GetValue() == expected; })) << edit.GetValue();
}

void PressEnter() {
    wxUIActionSimulator input;
    input.Char(WXK_RETURN);
}

TEST(InputBoxTest, ARefusedNumberKeepsTheBoxOpenUntilOneFits) {
    ScopedModalAnswers answers;
    CInputBox box(nullptr);
    box.title = "Count";
    box.prompt = "How many?";
    box.type = kInputLong;
    box.minimum = 1;
    box.maximum = 10;
    box.multiLine = false;
    const int result = RunBox(box, answers, [&] {
        wxTextCtrl* edit = EditOf(box, CInputBox::kSingleLineEditId);
        ASSERT_TRUE(edit->IsShown());
        EXPECT_FALSE(EditOf(box, CInputBox::kMultiLineEditId)->IsShown());
        EXPECT_EQ(box.GetTitle(), "Count");
        // Queued before Enter so that the refusal message box Enter brings up is answered with OK
        // and closes.
        answers.Answer(wxID_OK);
        Type(*edit, "11", "11");
        PressEnter();
        // No pending answers means the refusal message box has come and gone.
        ASSERT_TRUE(YieldUntil([&] { return answers.PendingAnswers() == 0; }));
        // Always times out; it just processes events for 100 ms, so a box that wrongly accepted 11
        // would have closed before the IsModal check.
        YieldUntil([] { return false; }, 100ms);
        EXPECT_TRUE(box.IsModal());
        EXPECT_EQ(edit->GetValue(), "11");
        // The refusal left 11 in the edit, so it is selected for the next keystrokes to replace
        // it.
        edit->SelectAll();
        Type(*edit, "5", "5");
        PressEnter();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_STREQ(box.result.c_str(), "5");
    // Entry 0 is the box itself and entry 1 is the single refusal, which names the range 1 to 10.
    ASSERT_EQ(answers.Shown().size(), 2u);
    EXPECT_TRUE(answers.Shown()[1].isMessageBox);
    EXPECT_EQ(answers.Shown()[1].message, "Please enter an integer number between 1 and 10.");
    EXPECT_EQ(answers.Shown()[1].title, "Calvaro Dravik");
}

TEST(InputBoxTest, SeveralLinesComeBackWithCrLf) {
    ScopedModalAnswers answers;
    CInputBox box(nullptr);
    box.title = "Notes";
    box.type = kInputStringMulti;
    box.minimum = 0;
    box.maximum = 20;
    const int result = RunBox(box, answers, [&] {
        wxTextCtrl* edit = EditOf(box, CInputBox::kMultiLineEditId);
        ASSERT_TRUE(edit->IsShown());
        Type(*edit, "ab", "ab");
        // Enter starts a new line here instead of closing the box.
        PressEnter();
        // The edit holds a plain LF between the lines.
        Type(*edit, "cd", "ab\ncd");
        EXPECT_TRUE(box.IsModal());
        // OK is pressed by sending the button event directly, because Enter in this edit only adds
        // a line.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        box.FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(result, wxID_OK);
    // Each LF from the edit comes back as CR LF in result.
    EXPECT_STREQ(box.result.c_str(), "ab\r\ncd");
}

TEST(InputBoxTest, CancelClosesWithoutATest) {
    ScopedModalAnswers answers;
    CInputBox box(nullptr);
    box.type = kInputLong;
    box.minimum = 1;
    box.maximum = 2;
    box.multiLine = false;
    const int result = RunBox(box, answers, [&] {
        Type(*EditOf(box, CInputBox::kSingleLineEditId), "x", "x");
        wxUIActionSimulator input;
        // Escape cancels without checking x against the range 1 to 2, so the box itself is the
        // only entry in Shown().
        input.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(answers.Shown().size(), 1u);
}

} // namespace
