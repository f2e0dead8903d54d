/*
 * Builds and runs the proxy dialog: address and port edits in a two-column grid, a system-proxy
 * check box, and OK/Cancel buttons. The public members address, port and useSystemProxy carry the
 * values in and out. DoDataExchange shows them when the dialog initializes and reads them back,
 * trimmed, when either button closes it. Checking the box fills both edits from the environment's
 * proxy and disables them. OK validates the trimmed values and keeps the dialog open at the first
 * bad field.
 */
#include "config_ui/update/DlgProxySettings.h"

#include "config_ui/dialogs/DataExchange.h"
#include "config_ui/update/SystemProxy.h"

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace plxmfc {

namespace {

constexpr int64_t kHighestPort = 65535;

} // namespace

CDlgProxySettings::CDlgProxySettings(wxWindow* parent, bool httpsList)
    : CKeyboardDialog(parent, wxID_ANY, "Proxy Settings"), httpsList_(httpsList) {
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CDlgProxySettings::OnInitDialog, this);
    // Besides user clicks, this handler runs once from OnInitDialog, so the edits' enabled state
    // matches the initial value of the box.
    systemBox_->Bind(wxEVT_CHECKBOX, &CDlgProxySettings::OnUseSystemProxy, this);
    Bind(wxEVT_BUTTON, &CDlgProxySettings::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgProxySettings::OnCancel, this, wxID_CANCEL);
}

void CDlgProxySettings::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2);
    // Column 1 holds the edits and takes any extra width, so the address edit stretches with the
    // dialog.
    grid->AddGrowableCol(1);
    // Each label comes right before its edit, which its mnemonic reaches.
    grid->Add(new wxStaticText(this, wxID_ANY, "Proxy &Address:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    addressEdit_ = new wxTextCtrl(this, kAddress, wxEmptyString, wxDefaultPosition,
                                  ConvertDialogToPixels(wxSize(110, -1)));
    grid->Add(addressEdit_, 1, wxEXPAND | wxALL, 3);
    grid->Add(new wxStaticText(this, wxID_ANY, "&Port:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    portEdit_ = new wxTextCtrl(this, kPort, wxEmptyString, wxDefaultPosition,
                               ConvertDialogToPixels(wxSize(40, -1)), 0, wxTextValidator(wxFILTER_DIGITS));
    grid->Add(portEdit_, 0, wxALL, 3);
    top->Add(grid, 0, wxEXPAND | wxALL, 6);
    systemBox_ = new wxCheckBox(this, kUseSystemProxy, "Use &System-Proxy");
    top->Add(systemBox_, 0, wxLEFT | wxRIGHT, 9);
    top->Add(CreateOkCancelButtons("Ok"), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
}

void CDlgProxySettings::DoDataExchange(CDataExchange& exchange) {
    // Host names and port numbers are plain text; they need no length or number checks here.
    if (exchange.IsReading()) {
        address = addressEdit_->GetValue();
        port = portEdit_->GetValue();
    } else {
        // ChangeValue, unlike SetValue, sends no text-change event, so filling the edits triggers
        // no handlers.
        addressEdit_->ChangeValue(address);
        portEdit_->ChangeValue(port);
    }
    exchange.Check(*systemBox_, useSystemProxy);
}

void CDlgProxySettings::ReadAndTrim() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    // Trim(true) strips the right end and Trim(false) the left, so " proxy " becomes "proxy".
    address.Trim(true).Trim(false);
    port.Trim(true).Trim(false);
}

void CDlgProxySettings::OnInitDialog(wxInitDialogEvent&) {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    wxCommandEvent none;
    // OnUseSystemProxy ignores its event, so a default-constructed one is enough. If the box
    // starts checked, the caller's address and port are replaced by the system values.
    OnUseSystemProxy(none);
}

void CDlgProxySettings::OnUseSystemProxy(wxCommandEvent&) {
    const bool system = systemBox_->GetValue();
    if (system) {
        FillFromSystemProxy();
    }
    addressEdit_->Enable(!system);
    portEdit_->Enable(!system);
}

void CDlgProxySettings::FillFromSystemProxy() {
    // Clearing first makes a missing or unreadable setting leave both edits empty. For
    // http_proxy=proxy:3128 the edits show "proxy" and "3128", and a setting without a port leaves
    // the port empty.
    address.clear();
    port.clear();
    int32_t systemPort = 0;
    plx::CAStr host;
    if (MRBUpdateLib::GetSystemProxy(systemPort, host, httpsList_) == 0) {
        address = wxString::FromUTF8(host.c_str());
        if (systemPort != 0) {
            port = wxString::Format("%d", static_cast<int>(systemPort));
        }
    }
    addressEdit_->ChangeValue(address);
    portEdit_->ChangeValue(port);
}

void CDlgProxySettings::OnOK(wxCommandEvent&) {
    // Reading before checking means validation sees the trimmed values, and the members hold them
    // even when a field is refused.
    ReadAndTrim();
    // The address and port go into a proxy URL as they are, so anything that would change the
    // URL's meaning is refused here rather than failing the check later.
    CDataExchange check(CDataExchange::Direction::Read);
    // An empty address is accepted. The update check then uses no proxy of its own.
    if (!address.empty() && !MRBUpdateLib::IsValidProxyHost(address.utf8_str().data())) {
        check.Refuse(*addressEdit_, "Please enter the proxy's host name or address without blanks or any of "
                                    "\"/@?#\"; an IPv6 address goes in brackets.");
        return;
    }
    // An empty port is accepted. The caller converts it to 0, which ProxyUrl turns into port 80.
    if (!port.empty() && !CDataExchange::ReadNumber(port, 1, kHighestPort)) {
        check.Refuse(*portEdit_, "Please enter an integer between 1 and 65535.");
        return;
    }
    EndModal(wxID_OK);
}

void CDlgProxySettings::OnCancel(wxCommandEvent&) {
    // Cancel reads the fields back too, since the caller takes the members whichever button closed
    // the dialog.
    ReadAndTrim();
    EndModal(wxID_CANCEL);
}

} // namespace plxmfc
