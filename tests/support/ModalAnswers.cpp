#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <gtk/gtk.h>

#include <chrono>

namespace testing_support {

ScopedModalAnswers::ScopedModalAnswers() {
    Register();
}

ScopedModalAnswers::~ScopedModalAnswers() {
    Unregister();
    EXPECT_TRUE(answers_.empty()) << answers_.size() << " answered dialogs never came";
}

void ScopedModalAnswers::Answer(int result) {
    answers_.push_back([result](wxDialog&) { return result; });
}

void ScopedModalAnswers::Answer(Responder responder) {
    answers_.push_back(std::move(responder));
}

void ScopedModalAnswers::AnswerFile(const wxString& path) {
    answers_.push_back([path](wxDialog& dialog) {
        auto* fileDialog = dynamic_cast<wxFileDialog*>(&dialog);
        if (fileDialog == nullptr) {
            ADD_FAILURE() << "a file dialog was expected, not \"" << dialog.GetTitle().utf8_str() << "\"";
            return static_cast<int>(wxID_CANCEL);
        }
        // The toolkit's file chooser reports only what its shown dialog holds: the dialog shows
        // with the path chosen, and Return accepts it as the user does.
        fileDialog->SetPath(path);
        return static_cast<int>(wxID_NONE);
    });
    acceptFileDialog_.push_back(path);
}

void ScopedModalAnswers::ShowNext() {
    answers_.push_back([](wxDialog&) { return static_cast<int>(wxID_NONE); });
}

int ScopedModalAnswers::RunModal(wxDialog& dialog, std::function<void()> driver) {
    answers_.push_front([](wxDialog&) { return static_cast<int>(wxID_NONE); });
    wxTheApp->CallAfter([&dialog, driver = std::move(driver)] {
        driver();
        if (dialog.IsModal()) {
            ADD_FAILURE() << "the driver left \"" << dialog.GetTitle().utf8_str() << "\" open";
            dialog.EndModal(wxID_ABORT);
        }
    });
    return dialog.ShowModal();
}

int ScopedModalAnswers::Enter(wxDialog* dialog) {
    // A dialog let through may enter the hook once more on its way to the toolkit's modal loop
    // (the file dialog does); that is still the same dialog.
    if (dialog == showing_) {
        return wxID_NONE;
    }
    ShownDialog record;
    record.title = dialog->GetTitle();
    if (auto* messageBox = dynamic_cast<wxMessageDialog*>(dialog)) {
        record.isMessageBox = true;
        record.message = messageBox->GetMessage();
        record.extendedMessage = messageBox->GetExtendedMessage();
    }
    if (auto* fileDialog = dynamic_cast<wxFileDialog*>(dialog)) {
        record.isFileDialog = true;
        record.proposedName = fileDialog->GetFilename();
    }
    shown_.push_back(record);
    if (answers_.empty()) {
        ADD_FAILURE() << "unexpected dialog \"" << record.title.utf8_str()
                      << "\": " << record.message.utf8_str();
        return wxID_CANCEL;
    }
    auto answer = std::move(answers_.front());
    answers_.pop_front();
    const int result = answer(*dialog);
    if (result == wxID_NONE) {
        showing_ = dialog;
    }
    if (record.isFileDialog && result == wxID_NONE && !acceptFileDialog_.empty()) {
        const wxString path = acceptFileDialog_.front();
        acceptFileDialog_.pop_front();
        const auto entered = std::chrono::steady_clock::now();
        accepting_ = std::make_unique<wxTimer>();
        accepting_->Bind(wxEVT_TIMER, [dialog, path, entered, pressed = false](wxTimerEvent&) mutable {
            auto* fileDialog = static_cast<wxFileDialog*>(dialog);
            // The simulator gives the keyboard to the window wx counts as active, else to the one
            // the toolkit does: a dialog on screen that has not yet been told it has the keyboard
            // (late on a busy machine) would send the key to the main window's Start button. The
            // chooser of a file to open selects the file only once it has read its folder, and
            // Return before then is taken by the empty list and accepts nothing; a chooser of a
            // file to save holds the name at once (and may add the filter's extension to it).
            const wxWindow* active = wxGetActiveWindow();
            const bool chosen = fileDialog->HasFlag(wxFD_SAVE) || fileDialog->GetPath() == path;
            if (!pressed && dialog->IsShownOnScreen() && (active == nullptr || active == dialog) &&
                gtk_window_is_active(GTK_WINDOW(dialog->GetHandle())) && chosen) {
                // Once: a busy machine may not have taken the key in by the next tick, and a
                // second one would reach the main window once the dialog has gone.
                pressed = true;
                wxUIActionSimulator().Char(WXK_RETURN);
            }
            // A dialog that never takes its answer fails the test instead of holding it until the
            // test's time runs out, and says what it showed.
            if (dialog->IsModal() && std::chrono::steady_clock::now() - entered > std::chrono::seconds(20)) {
                ADD_FAILURE() << "the file dialog to accept \"" << path.utf8_str()
                              << "\" was still up after 20 s, "
                              << (pressed ? "Return pressed" : "Return not yet pressed") << ", holding \""
                              << fileDialog->GetPath().utf8_str() << "\"";
                dialog->EndModal(wxID_CANCEL);
            }
        });
        accepting_->Start(300);
    }
    return result;
}

void ScopedModalAnswers::Exit(wxDialog* dialog) {
    if (dialog == showing_) {
        showing_ = nullptr;
        accepting_.reset();
    }
}

} // namespace testing_support
