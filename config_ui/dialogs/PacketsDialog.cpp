/*
 * Shows and edits the connector's packet settings: byte count, time-out, the infinite switch and
 * the delimiter. At dialog start LoadSettings copies the settings record into member fields, and
 * DoDataExchange moves those fields into the controls. OK reads the controls back through the same
 * exchange. Only if that read succeeds does it write every field through a CSettingsWriter, which
 * decides whether the document becomes modified. The check-box handlers only enable or disable the
 * controls that depend on them.
 */
#include "config_ui/dialogs/PacketsDialog.h"

#include "app/document/VarnexSettings.h"
#include "config_ui/dialogs/DataExchange.h"
#include "config_ui/dialogs/SettingsWriter.h"

#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <limits>

namespace {

// Window ids of the edits and check boxes; the handlers in this file are bound to the control
// pointers or to wxID_OK, never to these ids.
enum : int {
    kBytes = 222,
    kTimeout = 223,
    kInfinite = 224,
    kDelimiter = 225,
    kIncludeDelimiter = 226,
    kUseDelimiter = 227,
};

// The full int32_t range, widened to int64_t for the StoredNumber bounds below.
constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

} // namespace

// CreateControls must run before the binds below, because the control pointers stay null until it
// has built them.
CPacketsDialog::CPacketsDialog(CVarnexSettings& settings, wxDocument& document, wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Data Packets"), settings_(settings), document_(document) {
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CPacketsDialog::OnInitDialog, this);
    infiniteBox_->Bind(wxEVT_CHECKBOX, &CPacketsDialog::OnInfinite, this);
    useDelimiterBox_->Bind(wxEVT_CHECKBOX, &CPacketsDialog::OnEnableDelimiter, this);
    Bind(wxEVT_BUTTON, &CPacketsDialog::OnOK, this, wxID_OK);
}

void CPacketsDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* sizeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Data Packet Size or Timeout");
    wxWindow* sizeParent = sizeBox->GetStaticBox();
    auto* sizeGrid = new wxFlexGridSizer(2);
    // Each label comes right before its edit, which its mnemonic reaches.
    sizeGrid->Add(new wxStaticText(sizeParent, wxID_ANY, "&No. of Bytes:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 3);
    bytesEdit_ = new wxTextCtrl(sizeParent, kBytes);
    sizeGrid->Add(bytesEdit_, 0, wxALL, 3);
    sizeGrid->Add(new wxStaticText(sizeParent, wxID_ANY, "&Timeout [ms]:"), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, 3);
    timeoutEdit_ = new wxTextCtrl(sizeParent, kTimeout);
    sizeGrid->Add(timeoutEdit_, 0, wxALL, 3);
    sizeBox->Add(sizeGrid);
    infiniteBox_ = new wxCheckBox(sizeParent, kInfinite, "&Infinite (no time limit)");
    sizeBox->Add(infiniteBox_, 0, wxALL, 3);
    top->Add(sizeBox, 0, wxEXPAND | wxALL, 6);

    auto* delimiterBox = new wxStaticBoxSizer(wxVERTICAL, this, "Data Packet Delimiter");
    wxWindow* delimiterParent = delimiterBox->GetStaticBox();
    useDelimiterBox_ = new wxCheckBox(delimiterParent, kUseDelimiter, "&Enable Delimiter");
    delimiterBox->Add(useDelimiterBox_, 0, wxALL, 3);
    auto* delimiterRow = new wxBoxSizer(wxHORIZONTAL);
    delimiterRow->Add(new wxStaticText(delimiterParent, wxID_ANY, "&Delimiter:"), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 3);
    delimiterEdit_ = new wxTextCtrl(delimiterParent, kDelimiter);
    delimiterRow->Add(delimiterEdit_, 1, wxALL, 3);
    delimiterBox->Add(delimiterRow, 0, wxEXPAND);
    includeDelimiterBox_ = new wxCheckBox(delimiterParent, kIncludeDelimiter, "In&clude Delimiter");
    delimiterBox->Add(includeDelimiterBox_, 0, wxALL, 3);
    top->Add(delimiterBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
}

// Pushes the member fields into the controls; it returns false only if the exchange reports a
// failure.
bool CPacketsDialog::TransferDataToWindow() {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

// Reads the controls into the member fields; OnOK and OnEnableDelimiter call this directly.
bool CPacketsDialog::TransferDataFromWindow() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

// One routine serves both directions; the exchange's Direction decides whether members go to
// controls or controls to members.
void CPacketsDialog::DoDataExchange(CDataExchange& exchange) {
    exchange.Check(*infiniteBox_, infinite_);
    exchange.Check(*useDelimiterBox_, useDelimiter_);
    exchange.Check(*includeDelimiterBox_, includeDelimiter_);
    exchange.Text(*delimiterEdit_, delimiter_);
    // The size before the time-out, as the operator reads them; both are checked even while the
    // time-out is switched off. The time-out takes every value the connector takes: a negative
    // one selects the last-delimiter mode.
    exchange.StoredNumber(*bytesEdit_, bytes_, 1, kInt32Max);
    // The byte count's lower bound is 1, so 0 is outside the accepted range.
    exchange.StoredNumber(*timeoutEdit_, timeout_, kInt32Min, kInt32Max);
}

// The settings are read when the dialog starts, not in the constructor.
void CPacketsDialog::OnInitDialog(wxInitDialogEvent&) {
    LoadSettings();
}

// Copies the settings first so that TransferDataToWindow shows them; the enable states are set
// from the same values.
void CPacketsDialog::LoadSettings() {
    bytes_ = settings_.NoOfBytes;
    timeout_ = settings_.Timeout;
    infinite_ = settings_.Timeout_Infinite;
    useDelimiter_ = settings_.UseDelimiter;
    includeDelimiter_ = settings_.IncludeDelimiter;
    delimiter_ = settings_.Delimiter;
    // A nonzero infinite_ greys out the time-out edit, though its value is still exchanged.
    timeoutEdit_->Enable(infinite_ == 0);
    TransferDataToWindow();
    UpdateDelimiterControls();
}

// The delimiter text and its include switch are both usable only while the delimiter is enabled.
void CPacketsDialog::UpdateDelimiterControls() {
    delimiterEdit_->Enable(useDelimiter_ != 0);
    includeDelimiterBox_->Enable(useDelimiter_ != 0);
}

// Flips the member on each click instead of reading the box; the next read exchange sets it from
// the box again.
void CPacketsDialog::OnInfinite(wxCommandEvent&) {
    infinite_ = infinite_ != 0 ? 0 : 1;
    timeoutEdit_->Enable(infinite_ == 0);
}

// Reads every control first, so that useDelimiter_ holds the new tick before the enable states
// follow it.
void CPacketsDialog::OnEnableDelimiter(wxCommandEvent&) {
    TransferDataFromWindow();
    UpdateDelimiterControls();
}

void CPacketsDialog::OnOK(wxCommandEvent&) {
    // Read before anything is stored, so that an OK that changes nothing leaves an earlier
    // modified flag in place.
    const bool wasModified = document_.IsModified();
    // If reading fails, the dialog stays open and no setting is touched.
    if (!TransferDataFromWindow()) {
        return;
    }
    CSettingsWriter writer;
    writer.Store(settings_.NoOfBytes, bytes_);
    writer.Store(settings_.Timeout, timeout_);
    writer.Store(settings_.Timeout_Infinite, infinite_);
    writer.Store(settings_.UseDelimiter, useDelimiter_);
    writer.Store(settings_.IncludeDelimiter, includeDelimiter_);
    writer.Store(settings_.Delimiter, delimiter_);
    // Example: if the document was unmodified and every value equals the stored one, this calls
    // Modify(false); one changed field makes it Modify(true).
    document_.Modify(wasModified || writer.Changed());
    EndModal(wxID_OK);
}
