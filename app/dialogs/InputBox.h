#pragma once

#include "foundation/strings/AStr.h"
#include "platform/dialogs/KeyboardDialog.h"

class wxStaticText;
class wxTextCtrl;

// The small modal dialog behind the script function InputBox: a prompt and one line, or several
// lines, of text. When a type is set, OK is refused with a message until the text fits the type
// and range; Cancel always closes. Texts are in the ANSI code page.
class CInputBox : public CKeyboardDialog {
public:
    static constexpr int kSingleLineEditId = 1103;
    static constexpr int kPromptId = 1104;
    static constexpr int kMultiLineEditId = 1105;

    explicit CInputBox(wxWindow* parent);

    // Caption, prompt and the visible edit, when the dialog is shown.
    bool TransferDataToWindow() override;

    plx::CAStr title;
    plx::CAStr prompt;
    // The text accepted by OK; several lines are separated by CR LF.
    plx::CAStr result;
    int type = 0;
    bool multiLine = true;
    double minimum = 0;
    double maximum = 0;

private:
    void OnOK(wxCommandEvent& event);
    wxTextCtrl* VisibleEdit() const { return multiLine ? multiLineEdit_ : singleLineEdit_; }

    wxStaticText* prompt_;
    wxTextCtrl* multiLineEdit_;
    wxTextCtrl* singleLineEdit_;
};
