#pragma once

#include <gtest/gtest.h>
#include <wx/string.h>
#include <wx/window.h>

#include <functional>
#include <vector>

class wxChoice;
class wxDialog;
class wxTextCtrl;
class wxTopLevelWindow;
namespace testing_support {
class ScopedModalAnswers;
}

// Driving a settings dialog as the operator does: clicks and keys through XTest into the real
// window (so the controls' own handlers and modification flags see them), and the few actions
// that XTest cannot do reliably (picking from a drop-down list, pressing OK while a test waits
// for a message box) as the events the control itself would send.
namespace dialog_driver {

template <typename Control>
Control& Find(wxWindow& dialog, int id) {
    auto* control = dynamic_cast<Control*>(dialog.FindWindow(id));
    if (control == nullptr) {
        ADD_FAILURE() << "no control " << id;
        throw std::runtime_error("missing control");
    }
    return *control;
}

// A left click through XTest on a shown control (a check box's or radio button's indicator), once
// its dialog has the keyboard and the pointer rests on the control; returns once the loop has
// delivered it.
void ClickOn(wxWindow& control);
// Replaces an edit's text by typing once its dialog has the keyboard: focus, select everything,
// type through XTest.
void TypeInto(wxTextCtrl& edit, const wxString& text);
// Returns once `dialog` has the keyboard, as the operator sees it by the dialog's active title bar.
void WaitUntilItHasTheKeyboard(wxTopLevelWindow& dialog);
// Types `text`, or presses `key` with `modifiers`, through XTest as soon as `dialog` has the
// keyboard.
void TypeOnceItHasTheKeyboard(wxDialog& dialog, const wxString& text);
void PressOnceItHasTheKeyboard(wxDialog& dialog, int key, int modifiers = wxMOD_NONE);
// Picks an entry of a drop-down list and sends its selection event.
void Choose(wxChoice& list, int index);
// Presses a push button (OK, Cancel) by its event.
void Press(wxWindow& dialog, int id);
// Runs `dialog` modally for real and lets `steps` act on it once it shows, as the operator does;
// their last act ends it by input through XTest, which the dialog's own loop takes once they have
// returned. Returns the dialog's result; a dialog still open 10 s after the steps fails the test
// and ends with wxID_ABORT.
int RunAndEnd(testing_support::ScopedModalAnswers& answers, wxDialog& dialog,
              const std::function<void()>& steps);
// Runs `dialog` and ends it with a click through XTest on its button `id`, as RunAndEnd.
int RunAndClick(testing_support::ScopedModalAnswers& answers, wxDialog& dialog, int id);
// The texts of the message boxes shown so far, in order.
std::vector<wxString> Messages(const testing_support::ScopedModalAnswers& answers);

} // namespace dialog_driver
