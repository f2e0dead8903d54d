#include "tests/config_ui/dialogs/DialogDriver.h"

#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <chrono>

using namespace std::chrono_literals;

namespace dialog_driver {

void ClickOn(wxWindow& control) {
    wxWindow& topLevel = *wxGetTopLevelParent(&control);
    EXPECT_TRUE(testing_support::WaitUntilShown(topLevel));
    // The operator clicks a window that the window manager has placed and made active. Until then
    // it may still move (the manager maps a new window where its placement puts it, then follows
    // the toolkit's request to centre it), and a click aimed at the old place misses.
    EXPECT_TRUE(testing_support::YieldUntil([&] {
        return topLevel.IsShownOnScreen() && gtk_window_is_active(GTK_WINDOW(topLevel.GetHandle()));
    })) << "\""
        << topLevel.GetLabel().utf8_str() << "\" never became active";
    // On the indicator of a check box or radio button, which sits at the right end when the text
    // is on its left: the toolkit lays the control out right to left.
    const auto target = [&control] {
        const wxRect rect = control.GetScreenRect();
        const int x = gtk_widget_get_direction(control.GetHandle()) == GTK_TEXT_DIR_RTL
                          ? rect.GetRight() - 8
                          : rect.x + std::min(rect.width / 2, 8);
        return wxPoint(x, rect.y + rect.height / 2);
    };
    wxUIActionSimulator simulator;
    wxPoint point = target();
    simulator.MouseMove(point);
    // The pointer is on the control where the X server has it now, not where it was.
    EXPECT_TRUE(testing_support::YieldUntil([&] {
        if (target() != point) {
            point = target();
            simulator.MouseMove(point);
        }
        return wxGetMousePosition() == point && control.GetScreenRect().Contains(point);
    })) << "the pointer never reached control "
        << control.GetId();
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
    EXPECT_TRUE(testing_support::WaitUntilShown(*wxGetTopLevelParent(&edit)));
    edit.SetFocus();
    // The keys go to the toolkit's focus in the window that the window manager made active, which
    // the operator sees by the caret: wx names the edit as focused as soon as it was asked to.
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
void WaitUntilItHasTheKeyboard(wxDialog& dialog) {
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
        const wxRect button = Find<wxButton>(dialog, id).GetScreenRect();
        wxUIActionSimulator simulator;
        simulator.MouseMove(button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        testing_support::YieldFor(30ms);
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
