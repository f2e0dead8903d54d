#pragma once

#include "platform/dialogs/KeyboardDialog.h"

#include <cstdint>

class CDataExchange;
class wxCheckBox;
class wxTextCtrl;

namespace plxmfc {

// "Proxy Settings": the proxy's address and port, or the user's system proxy. The caller fills
// the three members, runs the dialog and reads them back whichever button closed it; OK accepts
// only an address that can stand in a URL and an empty port or one in 1..65535.
class CDlgProxySettings : public CKeyboardDialog {
public:
    enum : int { kAddress = 1442, kPort = 1185, kUseSystemProxy = 1425 };

    // `httpsList`: the list is fetched over HTTPS, so the system proxy is the one for HTTPS.
    explicit CDlgProxySettings(wxWindow* parent = nullptr, bool httpsList = false);

    wxString address;
    wxString port;
    int32_t useSystemProxy = 1;

private:
    void CreateControls();
    void DoDataExchange(CDataExchange& exchange);
    void ReadAndTrim();
    void OnInitDialog(wxInitDialogEvent& event);
    void OnUseSystemProxy(wxCommandEvent& event);
    void FillFromSystemProxy();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    bool httpsList_;
    wxTextCtrl* addressEdit_ = nullptr;
    wxTextCtrl* portEdit_ = nullptr;
    wxCheckBox* systemBox_ = nullptr;
};

} // namespace plxmfc
