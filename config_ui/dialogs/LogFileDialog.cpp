/*
 * Edits the log-file part of a CFileSettings through copies held in members, so only OnOK ever
 * writes to the settings. The constructor copies the stored values, CreateControls builds the
 * controls, and on dialog start-up OnInitDialog shows the copies and enables or disables the edits
 * to match the check box. A single DoDataExchange serves both directions: Show fills the controls
 * and Read refills the members and can fail. OnOK stops on a failed read and leaves the dialog
 * open. Otherwise it writes every value back, marks the document modified if anything was edited,
 * and closes.
 */
#include "config_ui/dialogs/LogFileDialog.h"

#include "app/document/FileSettings.h"
#include "config_ui/dialogs/DataExchange.h"

#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Window ids of the check box and the edits, used when the controls are created.
enum : int {
    kDirectory = 1006,
    kExtension = 1007,
    kFileName = 1008,
    kInterval = 1010,
    kEnable = 1015,
};

// Length limits handed to the text exchange for the extension edit and for the directory and
// file-name edits.
constexpr std::size_t kExtensionLimit = 3;
constexpr std::size_t kPathLimit = 255;
// Upper bound of the interval exchange, whose lower bound is 1.
constexpr int64_t kLongestInterval = 86401;

} // namespace

// Interval is stored signed but edited unsigned; OnOK casts it back, and a value within
// 1..kLongestInterval, such as 60, round-trips unchanged.
CLogFileDiialog::CLogFileDiialog(CFileSettings& settings, wxDocument& document, wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Logfile"), settings_(settings), document_(document),
      enabled_(settings.Enabled), extension_(settings.GetExtension()), directory_(settings.GetPath()),
      fileName_(settings.GetName()), interval_(static_cast<uint32_t>(settings.Interval)) {
    CreateControls();
    // Bound to init-dialog so the values are shown only after CreateControls has built every
    // control.
    Bind(wxEVT_INIT_DIALOG, &CLogFileDiialog::OnInitDialog, this);
    enableBox_->Bind(wxEVT_CHECKBOX, &CLogFileDiialog::OnEnableLogfile, this);
    Bind(wxEVT_BUTTON, &CLogFileDiialog::OnOK, this, wxID_OK);
}

void CLogFileDiialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* outputBox = new wxStaticBoxSizer(wxVERTICAL, this, "Output");
    wxWindow* output = outputBox->GetStaticBox();
    enableBox_ = new wxCheckBox(output, kEnable, "Enable &Logfile");
    outputBox->Add(enableBox_, 0, wxALL, 3);
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    directoryEdit_ = new wxTextCtrl(output, kDirectory);
    fileNameEdit_ = new wxTextCtrl(output, kFileName);
    extensionEdit_ = new wxTextCtrl(output, kExtension);
    // Adds one labelled row to the two-column grid; column 1 is growable, so the edit takes the
    // extra width.
    const auto addRow = [grid, output](const wxString& label, wxWindow* edit) {
        auto* text = new wxStaticText(output, wxID_ANY, label);
        // Right before its edit in tab order, which the label's mnemonic reaches.
        edit->MoveAfterInTabOrder(text);
        grid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(edit, 1, wxEXPAND | wxALL, 3);
    };
    addRow("&Directory:", directoryEdit_);
    addRow("&Filename:", fileNameEdit_);
    addRow("&Extension:", extensionEdit_);
    outputBox->Add(grid, 0, wxEXPAND);
    auto* placeholders =
        new wxStaticText(output, wxID_ANY,
                         "Supported placeholders for filename: %hh (hour), %mm (minute - next "
                         "interval), %ss (second), %yyyy (year),  %yy (year), %MM (month), %dd (day)");
    // 240 dialog units are converted to pixels, so the wrap width follows the dialog font rather
    // than a fixed pixel count.
    placeholders->Wrap(ConvertDialogToPixels(wxSize(240, 0)).x);
    outputBox->Add(placeholders, 0, wxALL, 3);
    top->Add(outputBox, 0, wxEXPAND | wxALL, 6);

    auto* intervalBox = new wxStaticBoxSizer(wxVERTICAL, this, "Interval [seconds]");
    wxWindow* interval = intervalBox->GetStaticBox();
    auto* intervalRow = new wxBoxSizer(wxHORIZONTAL);
    intervalRow->Add(new wxStaticText(interval, wxID_ANY, "&Interval:"), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                     3);
    intervalEdit_ = new wxTextCtrl(interval, kInterval);
    intervalRow->Add(intervalEdit_, 0, wxALL, 3);
    intervalBox->Add(intervalRow);
    intervalBox->Add(
        new wxStaticText(interval, wxID_ANY,
                         "Each \"interval\" seconds the buffered data is moved to a new output file."),
        0, wxALL, 3);
    top->Add(intervalBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
}

// Returns false when the exchange reports a failure; OnOK depends on this to keep the dialog open.
bool CLogFileDiialog::TransferDataToWindow() {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool CLogFileDiialog::TransferDataFromWindow() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

void CLogFileDiialog::DoDataExchange(CDataExchange& exchange) {
    // Checked whether or not the log file is enabled: a stored interval of 0 must be corrected
    // before the dialog accepts OK.
    exchange.Text(*extensionEdit_, extension_, kExtensionLimit);
    exchange.Text(*directoryEdit_, directory_, kPathLimit);
    exchange.Text(*fileNameEdit_, fileName_, kPathLimit);
    exchange.Check(*enableBox_, enabled_);
    exchange.Number(*intervalEdit_, interval_, 1, kLongestInterval);
}

// Calls the check-box handler with a dummy event so the edits' enabled state matches the loaded
// flag before the operator clicks anything.
void CLogFileDiialog::OnInitDialog(wxInitDialogEvent&) {
    TransferDataToWindow();
    wxCommandEvent none;
    OnEnableLogfile(none);
}

void CLogFileDiialog::OnEnableLogfile(wxCommandEvent&) {
    const bool enable = enableBox_->GetValue();
    // Disabling an edit does not exempt it from the read on OK.
    for (wxTextCtrl* edit : {directoryEdit_, fileNameEdit_, extensionEdit_, intervalEdit_}) {
        edit->Enable(enable);
    }
}

void CLogFileDiialog::OnOK(wxCommandEvent&) {
    if (!TransferDataFromWindow()) {
        return;
    }
    settings_.SetPath(directory_);
    settings_.SetName(fileName_);
    settings_.SetExtension(extension_);
    // Safe to cast because the exchange has already held interval_ to 1..kLongestInterval.
    settings_.Interval = static_cast<int32_t>(interval_);
    // An edit the operator touched counts, even when its text ended as it was.
    const bool changed = extensionEdit_->IsModified() || fileNameEdit_->IsModified() ||
                         directoryEdit_->IsModified() || intervalEdit_->IsModified() ||
                         enabled_ != settings_.Enabled;
    // Assigned only after the comparison above; reversing the order would make the enabled test
    // always false.
    settings_.Enabled = enabled_;
    // Only sets the modified flag and never clears it, so an earlier unsaved change survives an OK
    // that changed nothing.
    if (changed) {
        document_.Modify(true);
    }
    EndModal(wxID_OK);
}
