/*
 * Builds the password dialog with sizers: a two-column grid of labels and edits, the two lock
 * check boxes, and right-aligned OK and Cancel. The public fields carry data in and out;
 * OnInitDialog enables the controls for the mode and copies the fields in, and OnOK copies them
 * back and, in mode 1, insists on a matching password of at least four characters before closing.
 */
#include "app/dialogs/PasswordDlg.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CPasswordDlg::CPasswordDlg(int mode, wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Password"), m_mode(mode) {
    // Two columns with gaps of 7 by 4 dialog units; column 1, the edits, takes any extra width.
    auto* grid = new wxFlexGridSizer(2, wxSize(ConvertDialogToPixels(wxSize(7, 4))));
    grid->AddGrowableCol(1);
    grid->Add(new wxStaticText(this, wxID_ANY, "Password:"), 0, wxALIGN_CENTER_VERTICAL);
    m_passwordEdit = new wxTextCtrl(this, IDC_PASSWORD, "", wxDefaultPosition,
                                    ConvertDialogToPixels(wxSize(100, 12)), wxTE_PASSWORD);
    grid->Add(m_passwordEdit, 1, wxEXPAND);
    m_confirmationLabel = new wxStaticText(this, IDC_CONFIRMATION_LABEL, "Confirm password:");
    grid->Add(m_confirmationLabel, 0, wxALIGN_CENTER_VERTICAL);
    m_confirmationEdit = new wxTextCtrl(this, IDC_CONFIRMATION, "", wxDefaultPosition,
                                        ConvertDialogToPixels(wxSize(100, 12)), wxTE_PASSWORD);
    grid->Add(m_confirmationEdit, 1, wxEXPAND);

    m_lockInterfaceCheck = new wxCheckBox(this, IDC_LOCK_INTERFACE, "Lock Interface Settings.");
    m_lockPreferencesCheck = new wxCheckBox(this, IDC_LOCK_PREFERENCES, "Lock Preferences.");

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok);
    buttons->AddSpacer(ConvertDialogToPixels(wxSize(4, 0)).x);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));

    const int margin = ConvertDialogToPixels(wxSize(7, 0)).x;
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxEXPAND | wxALL, margin);
    column->Add(m_lockInterfaceCheck, 0, wxLEFT | wxRIGHT, margin);
    column->AddSpacer(margin / 2);
    column->Add(m_lockPreferencesCheck, 0, wxLEFT | wxRIGHT, margin);
    column->Add(buttons, 0, wxALIGN_RIGHT | wxALL, margin);
    SetSizerAndFit(column);

    // This handler doesn't skip the event, so it has to fill the controls itself.
    Bind(wxEVT_INIT_DIALOG, &CPasswordDlg::OnInitDialog, this);
    Bind(wxEVT_BUTTON, &CPasswordDlg::OnOK, this, wxID_OK);
}

void CPasswordDlg::OnInitDialog(wxInitDialogEvent&) {
    // Only mode 1 asks for the confirmation; in other modes its edit stays disabled and OnOK
    // ignores it.
    const bool setting = m_mode == 1;
    m_confirmationEdit->Enable(setting);
    m_confirmationLabel->Enable(setting);
    m_lockInterfaceCheck->Enable(m_lockInterfaceEnabled != 0);
    m_lockPreferencesCheck->Enable(m_lockPreferencesEnabled != 0);
    TransferDataToWindow();
}

bool CPasswordDlg::TransferDataToWindow() {
    // ChangeValue, unlike SetValue, sends no text-changed event.
    m_passwordEdit->ChangeValue(AnsiToWx(m_password));
    m_confirmationEdit->ChangeValue(AnsiToWx(m_confirmation));
    m_lockInterfaceCheck->SetValue(m_lockInterface != 0);
    m_lockPreferencesCheck->SetValue(m_lockPreferences != 0);
    return true;
}

bool CPasswordDlg::TransferDataFromWindow() {
    m_password = WxToAnsi(m_passwordEdit->GetValue());
    m_confirmation = WxToAnsi(m_confirmationEdit->GetValue());
    m_lockInterface = m_lockInterfaceCheck->GetValue() ? 1 : 0;
    m_lockPreferences = m_lockPreferencesCheck->GetValue() ? 1 : 0;
    return true;
}

void CPasswordDlg::OnOK(wxCommandEvent&) {
    if (!TransferDataFromWindow()) {
        return;
    }
    // Any mode other than 1 accepts whatever was typed, even an empty password.
    if (m_mode != 1) {
        EndModal(wxID_OK);
        return;
    }
    if (m_password != m_confirmation) {
        Refuse("The passwords you typed do not match.\nPlease type the same password in both text boxes.");
    } else if (m_password.size() > 3) {
        EndModal(wxID_OK);
    } else {
        Refuse("The password must contain at least four characters.");
    }
}

void CPasswordDlg::Refuse(const wxString& message) {
    wxMessageBox(message, kProgramTitle, wxOK | wxICON_INFORMATION, this);
    // Both texts are emptied, but the check boxes are written back with the values just read, so
    // the user's lock choices survive a refusal.
    m_password.clear();
    m_confirmation.clear();
    TransferDataToWindow();
    m_passwordEdit->SetFocus();
}
