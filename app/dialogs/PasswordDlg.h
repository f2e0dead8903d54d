#pragma once

#include "platform/dialogs/KeyboardDialog.h"
#include <wx/string.h>

class wxCheckBox;
class wxStaticText;
class wxTextCtrl;

// The password prompt of a protected document (dialog 193): in mode 1 it sets a new password,
// typed twice, with the two lock check boxes; in mode 0 it asks for the current password. The
// callers set the check-box fields before ShowModal and read the password and checks after OK.
// The protection is a lock against casual changes, not security: the stored form is reversible.
class CPasswordDlg : public CKeyboardDialog {
public:
    enum {
        IDC_PASSWORD = 1087,
        IDC_CONFIRMATION = 1088,
        IDC_CONFIRMATION_LABEL = 1099,
        IDC_LOCK_INTERFACE = 1107,
        IDC_LOCK_PREFERENCES = 1108
    };

    CPasswordDlg(int mode, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The fields, in the program's ANSI code page where they are text.
    std::string m_password;
    std::string m_confirmation;
    int m_mode;
    int m_lockInterfaceEnabled = 1;
    int m_lockInterface = 0;
    int m_lockPreferencesEnabled = 1;
    int m_lockPreferences = 0;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnOK(wxCommandEvent& event);
    // Shows a refusal, then clears both texts and puts the focus into the first.
    void Refuse(const wxString& message);

    wxTextCtrl* m_passwordEdit;
    wxTextCtrl* m_confirmationEdit;
    wxStaticText* m_confirmationLabel;
    wxCheckBox* m_lockInterfaceCheck;
    wxCheckBox* m_lockPreferencesCheck;
};
