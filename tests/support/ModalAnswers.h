#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace testing_support {

// What a modal dialog showed: for message boxes, their caption and texts.
struct ShownDialog {
    wxString title;
    wxString message;         // a message box's main text, else empty
    wxString extendedMessage; // a message box's second text, else empty
    bool isMessageBox = false;
    wxString proposedName; // a file dialog's file name as the program proposed it
    bool isFileDialog = false;
};

// Answers the program's modal dialogs in place of a user, in the order they come, and records
// what each one showed. An answer is a dialog result (wxID_YES, wxID_OK...) returned without
// showing the dialog, or a function that may act on the dialog first; a function returning
// wxID_NONE lets the dialog run for real (the test then drives it, e.g. from a queued
// CallAfter). A dialog with no answer left fails the test and is cancelled, so nothing hangs.
class ScopedModalAnswers : public wxModalDialogHook {
public:
    using Responder = std::function<int(wxDialog&)>;

    ScopedModalAnswers();
    ~ScopedModalAnswers() override;
    ScopedModalAnswers(const ScopedModalAnswers&) = delete;
    ScopedModalAnswers& operator=(const ScopedModalAnswers&) = delete;

    void Answer(int result);
    void Answer(Responder responder);
    // Lets the next dialog show for real.
    void ShowNext();
    // Answers the next dialog, a file dialog, with OK and `path` chosen. One still up 20 s after it
    // came fails the test and is cancelled.
    void AnswerFile(const wxString& path);
    // Runs `dialog` modally for real, with `driver` queued to run inside its modal loop, before
    // any answer already queued. The driver must end the dialog: one it leaves open fails the
    // test and is ended with wxID_ABORT. The dialog must end outside any loop the driver runs
    // (YieldUntil...): an end inside one stops that loop instead of the dialog's. Returns the
    // dialog's result.
    int RunModal(wxDialog& dialog, std::function<void()> driver);

    const std::vector<ShownDialog>& Shown() const { return shown_; }
    size_t PendingAnswers() const { return answers_.size(); }

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

private:
    std::deque<Responder> answers_;
    std::deque<wxString> acceptFileDialog_; // the path each answered file dialog is to accept
    std::unique_ptr<wxTimer> accepting_;
    const wxDialog* showing_ = nullptr;
    std::vector<ShownDialog> shown_;
};

} // namespace testing_support
