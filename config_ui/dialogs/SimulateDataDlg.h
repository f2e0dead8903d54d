#pragma once

#include "platform/dialogs/KeyboardDialog.h"

#include <string>

class wxTextCtrl;

// "Test Data": text typed as if a device had sent it. After OK, `data` holds the text in the
// program's code page with the line breaks as a device sends them ("\r\n"); after Cancel it is
// empty.
class CSimulateDataDlg : public CKeyboardDialog {
public:
    enum : int { kHint = 211, kData = 204 };

    explicit CSimulateDataDlg(wxWindow* parent = nullptr);

    std::string data;

private:
    void OnOK(wxCommandEvent& event);

    wxTextCtrl* edit_ = nullptr;
};
