/*
 * Shows a prompt above either a multi-line or a single-line edit, both placed at the same spot so
 * that TransferDataToWindow picks the visible one from multiLine. On OK the visible edit's text is
 * converted to the ANSI code page with CR LF line ends, kept in result and checked by InputRefusal
 * against type, minimum and maximum; only an accepted text ends the dialog.
 */
#include "app/dialogs/InputBox.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"
#include "app/dialogs/InputValidation.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

namespace {

// The edit gives its lines with line feeds; the script gets them as the program's texts have them.
std::string ToAnsiWithCrLf(const wxString& text) {
    // Each line feed gets a carriage return before it, so "a\nb" becomes "a\r\nb", which counts as
    // 4 bytes in a string length check.
    const std::string ansi = WxToAnsi(text);
    std::string withCrLf;
    withCrLf.reserve(ansi.size());
    for (const char c : ansi) {
        if (c == '\n') {
            withCrLf += '\r';
        }
        withCrLf += c;
    }
    return withCrLf;
}

} // namespace

CInputBox::CInputBox(wxWindow* parent) : CKeyboardDialog(parent, wxID_ANY, "Dialog") {
    // Positions and sizes are in dialog units, so the layout scales with the dialog font.
    const auto at = [this](int x, int y) { return ConvertDialogToPixels(wxPoint(x, y)); };
    const auto size = [this](int width, int height) { return ConvertDialogToPixels(wxSize(width, height)); };
    SetClientSize(size(186, 90));
    prompt_ = new wxStaticText(this, kPromptId, wxString(), at(7, 7), size(172, 24));
    multiLineEdit_ = new wxTextCtrl(this, kMultiLineEditId, wxString(), at(7, 35), size(172, 32),
                                    wxTE_MULTILINE | wxVSCROLL);
    singleLineEdit_ = new wxTextCtrl(this, kSingleLineEditId, wxString(), at(7, 35), size(172, 15));
    // Hidden at first to match multiLine's default of true.
    singleLineEdit_->Hide();
    auto* ok = new wxButton(this, wxID_OK, "OK", at(40, 69), size(50, 14));
    new wxButton(this, wxID_CANCEL, "Cancel", at(96, 69), size(50, 14));
    ok->SetDefault();
    Bind(wxEVT_BUTTON, &CInputBox::OnOK, this, wxID_OK);
}

bool CInputBox::TransferDataToWindow() {
    SetTitle(AnsiToWx(title.c_str()));
    prompt_->SetLabel(AnsiToWx(prompt.c_str()));
    singleLineEdit_->Show(!multiLine);
    multiLineEdit_->Show(multiLine);
    return wxDialog::TransferDataToWindow();
}

void CInputBox::OnOK(wxCommandEvent&) {
    const std::string text = ToAnsiWithCrLf(VisibleEdit()->GetValue());
    result.Assign(text.data(), static_cast<int>(text.size()));
    const std::optional<std::string> refusal = InputRefusal(text, type, minimum, maximum);
    if (refusal) {
        wxMessageDialog message(this, AnsiToWx(*refusal), kProgramTitle, wxOK);
        message.ShowModal();
        return;
    }
    EndModal(wxID_OK);
}
