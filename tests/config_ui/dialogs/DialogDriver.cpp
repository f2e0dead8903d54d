#include "tests/config_ui/dialogs/DialogDriver.h"

#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <chrono>

using namespace std::chrono_literals;

namespace dialog_driver {

void ClickOn(wxWindow& control) {
    EXPECT_TRUE(testing_support::WaitUntilShown(*wxGetTopLevelParent(&control)));
    wxUIActionSimulator simulator;
    const wxRect rect = control.GetScreenRect();
    // On the indicator of a check box or radio button, which sits at the right end when the text
    // is on its left.
    const int x = control.HasFlag(wxALIGN_RIGHT) ? rect.GetRight() - 8 : rect.x + std::min(rect.width / 2, 8);
    simulator.MouseMove(x, rect.y + rect.height / 2);
    testing_support::YieldFor(30ms);
    simulator.MouseClick();
    testing_support::YieldFor(100ms);
}

void TypeInto(wxTextCtrl& edit, const wxString& text) {
    EXPECT_TRUE(testing_support::WaitUntilShown(*wxGetTopLevelParent(&edit)));
    edit.SetFocus();
    EXPECT_TRUE(testing_support::YieldUntil([&] { return wxWindow::FindFocus() == &edit; }));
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
