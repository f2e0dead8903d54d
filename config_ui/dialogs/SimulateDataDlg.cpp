#include "config_ui/dialogs/SimulateDataDlg.h"

#include "app/WxAnsiText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CSimulateDataDlg::CSimulateDataDlg(wxWindow* parent) : CKeyboardDialog(parent, wxID_ANY, "Test Data") {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* hint =
        new wxStaticText(this, kHint,
                         "Enter device data to be simulated below. To disable this function for production "
                         "use, please uncheck \"Show Test Data Button\" in the Preferences dialog (see "
                         "Configuration menu).");
    hint->Wrap(ConvertDialogToPixels(wxSize(220, 0)).x);
    top->Add(hint, 0, wxALL, 7);
    edit_ = new wxTextCtrl(this, kData, wxEmptyString, wxDefaultPosition,
                           ConvertDialogToPixels(wxSize(220, 80)), wxTE_MULTILINE | wxVSCROLL | wxHSCROLL);
    top->Add(edit_, 1, wxEXPAND | wxLEFT | wxRIGHT, 7);
    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 7);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CSimulateDataDlg::OnOK, this, wxID_OK);
}

void CSimulateDataDlg::OnOK(wxCommandEvent&) {
    // The toolkit ends lines with "\n"; a device, and so every script written for one, with "\r\n".
    wxString text = edit_->GetValue();
    text.Replace("\n", "\r\n");
    // The code page conversion substitutes what it cannot show, where the locale's own conversion
    // would give nothing at all under the C locale.
    data = WxToAnsi(text);
    EndModal(wxID_OK);
}
