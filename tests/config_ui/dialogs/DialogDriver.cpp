#include "tests/config_ui/dialogs/DialogDriver.h"

#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

namespace dialog_driver {

namespace {

// Where a click on `control` lands, by where the control is on the screen now: on the indicator of
// a check box or radio button, which sits at the right end when the text is on its left (the
// toolkit lays the control out right to left), and in the middle of anything else.
wxPoint Aim(wxWindow& control, bool onIndicator) {
    const wxRect rect = control.GetScreenRect();
    const int y = rect.y + rect.height / 2;
    if (!onIndicator) {
        return {rect.x + rect.width / 2, y};
    }
    return {gtk_widget_get_direction(control.GetHandle()) == GTK_TEXT_DIR_RTL
                ? rect.GetRight() - 8
                : rect.x + std::min(rect.width / 2, 8),
            y};
}

// Moves the pointer to the aim and runs the loop until the X server has it there, aiming anew
// whenever the control has moved meanwhile.
void PointAt(wxUIActionSimulator& simulator, wxWindow& control, bool onIndicator) {
    wxPoint at = Aim(control, onIndicator);
    simulator.MouseMove(at);
    EXPECT_TRUE(testing_support::YieldUntil([&] {
        const wxPoint now = Aim(control, onIndicator);
        if (now != at) {
            at = now;
            simulator.MouseMove(at);
            return false;
        }
        return wxGetMousePosition() == at;
    })) << "the pointer never came to rest on the control";
}

// A control's dialog is drawn before the window manager has placed it and given it the input
// focus, on a busy machine a good while before: until then it may still move, so that a click
// aimed at a control lands beside it, and keys typed reach no window of the dialog.
void WaitUntilItsDialogHasTheKeyboard(wxWindow& control) {
    wxWindow* window = wxGetTopLevelParent(&control);
    EXPECT_TRUE(testing_support::WaitUntilShown(*window));
    WaitUntilItHasTheKeyboard(*static_cast<wxTopLevelWindow*>(window));
}

} // namespace

void ClickOn(wxWindow& control) {
    WaitUntilItsDialogHasTheKeyboard(control);
    wxUIActionSimulator simulator;
    PointAt(simulator, control, true);
    // Returns once the toolkit has handled the release, which is where a button takes a click.
    bool released = false;
    const auto onRelease = [&released](wxMouseEvent& event) {
        released = true;
        event.Skip();
    };
    control.Bind(wxEVT_LEFT_UP, onRelease);
    simulator.MouseClick();
    EXPECT_TRUE(testing_support::YieldUntil([&] { return released; }))
        << "control " << control.GetId() << " never saw the click";
    control.Unbind(wxEVT_LEFT_UP, onRelease);
}

void TypeInto(wxTextCtrl& edit, const wxString& text) {
    WaitUntilItsDialogHasTheKeyboard(edit);
    edit.SetFocus();
    // The keys go to the toolkit's focus, which the operator sees by the caret: wx names the edit as
    // focused as soon as it was asked to.
    EXPECT_TRUE(testing_support::YieldUntil([&] {
        return wxWindow::FindFocus() == &edit && gtk_widget_has_focus(edit.GetHandle());
    })) << "the edit "
        << edit.GetId() << " never had the keyboard";
    edit.SelectAll();
    wxUIActionSimulator simulator;
    if (text.empty()) {
        simulator.Char(WXK_DELETE);
    } else {
        simulator.Text(text.utf8_str());
    }
    EXPECT_TRUE(testing_support::YieldUntil([&] { return edit.GetValue() == text; }))
        << "typed \"" << text << "\", the edit holds \"" << edit.GetValue() << "\"";
}

// The window manager has given the dialog the input focus (the toolkit learns it from the X
// server): the keys typed from now reach the dialog.
void WaitUntilItHasTheKeyboard(wxTopLevelWindow& dialog) {
    EXPECT_TRUE(testing_support::YieldUntil([&dialog] {
        return dialog.IsShownOnScreen() && gtk_window_is_active(GTK_WINDOW(dialog.GetHandle()));
    })) << "\""
        << dialog.GetTitle().utf8_str() << "\" never had the keyboard";
}

void TypeOnceItHasTheKeyboard(wxDialog& dialog, const wxString& text) {
    WaitUntilItHasTheKeyboard(dialog);
    wxUIActionSimulator().Text(text.utf8_str());
}

void PressOnceItHasTheKeyboard(wxDialog& dialog, int key, int modifiers) {
    WaitUntilItHasTheKeyboard(dialog);
    wxUIActionSimulator().Char(key, modifiers);
}

void Choose(wxChoice& list, int index) {
    list.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, list.GetId());
    event.SetEventObject(&list);
    event.SetInt(index);
    list.GetEventHandler()->ProcessEvent(event);
}

void Press(wxWindow& dialog, int id) {
    auto& button = Find<wxButton>(dialog, id);
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(&button);
    button.GetEventHandler()->ProcessEvent(event);
}

int RunAndEnd(testing_support::ScopedModalAnswers& answers, wxDialog& dialog,
              const std::function<void()>& steps) {
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) {
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the operator's steps left \"" << dialog.GetTitle().utf8_str() << "\" open";
            dialog.EndModal(wxID_ABORT);
        }
    });
    answers.ShowNext();
    dialog.CallAfter([&dialog, &steps, &giveUp] {
        EXPECT_TRUE(testing_support::WaitUntilShown(dialog));
        steps();
        // Armed only now: an end while the steps still wait in a loop of their own would end that
        // loop instead of the dialog's.
        giveUp.StartOnce(10000);
    });
    return dialog.ShowModal();
}

int RunAndClick(testing_support::ScopedModalAnswers& answers, wxDialog& dialog, int id) {
    return RunAndEnd(answers, dialog, [&dialog, id] {
        auto& button = Find<wxButton>(dialog, id);
        WaitUntilItsDialogHasTheKeyboard(button);
        wxUIActionSimulator simulator;
        PointAt(simulator, button, false);
        // The release ends the dialog from its own loop, after this call has returned.
        simulator.MouseDown();
        simulator.MouseUp();
    });
}

} // namespace dialog_driver

namespace dialog_driver {

std::vector<wxString> Messages(const testing_support::ScopedModalAnswers& answers) {
    std::vector<wxString> messages;
    for (const testing_support::ShownDialog& shown : answers.Shown()) {
        if (shown.isMessageBox) {
            messages.push_back(shown.message);
        }
    }
    return messages;
}

} // namespace dialog_driver
