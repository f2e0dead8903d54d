/*
 * Edits the start-up, tracing and display preferences spread over the Common, Varnex and
 * JavaScript parts of CDocumentSettings. The constructor copies them into int32 members and
 * reduces the connector trace level to an on/off flag. OnInitDialog adds the temporary folder as
 * display-only text, shows everything through DoDataExchange, and ties the hex check box's enabled
 * state to the display-data check box; OnDisplayData keeps that link afterwards. OnOK reads the
 * controls back and passes every value through a CSettingsWriter. It then sets the document's
 * modified flag from the previous flag and the writer's result. Only OnOK writes to the settings.
 */
#include "config_ui/dialogs/OptionDialog.h"

#include "app/document/DocumentSettings.h"
#include "config_ui/dialogs/DataExchange.h"
#include "config_ui/dialogs/SettingsWriter.h"
#include "platform/files/TemporaryFolder.h"

#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

namespace {

enum : int {
    kStartMinimized = 1009,
    kSystemTray = 1010,
    kAutoStart = 1012,
    kScriptTrace = 1084,
    kConnectorTrace = 1085,
    kTraceDirectory = 1086,
    kShowSimulateData = 1102,
    kDisplayData = 1103,
    kDisplayHexData = 1104,
};

// The trace level the connector gets while its tracing is on.
constexpr int32_t kConnectorTraceLevel = 5;
// The longest trace folder text that is shown; a longer folder path is cut to its first 260
// characters.
constexpr std::size_t kLongestPath = 260;

} // namespace

// The connector trace becomes 0 or 1: a stored level of 3 shows checked, and OK with the box still
// checked writes back kConnectorTraceLevel, 5. The script trace level is copied as it is.
COptionDialog::COptionDialog(CDocumentSettings& settings, wxDocument& document, wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Preferences"), settings_(settings), document_(document),
      autoStart_(settings.Common.AutoStart), startMinimized_(settings.Common.StartMinimized),
      systemTray_(settings.Common.SystemTray), showSimulateData_(settings.Common.ShowSimulateData),
      displayData_(settings.Common.DisplayData), displayHexData_(settings.Common.DisplayHexData),
      connectorTrace_(settings.Varnex.TraceLevel > 0 ? 1 : 0), scriptTrace_(settings.JavaScript.TraceLevel) {
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &COptionDialog::OnInitDialog, this);
    displayDataBox_->Bind(wxEVT_CHECKBOX, &COptionDialog::OnDisplayData, this);
    Bind(wxEVT_BUTTON, &COptionDialog::OnOK, this, wxID_OK);
}

void COptionDialog::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    // Creates each check box as a child of its group's static box and adds it to that group.
    const auto addCheck = [](wxStaticBoxSizer* group, int id, const wxString& text) {
        auto* box = new wxCheckBox(group->GetStaticBox(), id, text);
        group->Add(box, 0, wxALL, 3);
        return box;
    };

    auto* startBox = new wxStaticBoxSizer(wxVERTICAL, this, "Start-Up and Tray Settings");
    auto* startText =
        new wxStaticText(startBox->GetStaticBox(), wxID_ANY,
                         "Choose whether Dravik should start data acquisition and/or minimize to the "
                         "taskbar (or system tray) automatically on loading this configuration:");
    // Wraps at 240 dialog units converted to pixels, so the width follows the dialog font.
    startText->Wrap(ConvertDialogToPixels(wxSize(240, 0)).x);
    startBox->Add(startText, 0, wxALL, 3);
    autoStartBox_ = addCheck(startBox, kAutoStart, "Automatically &start data acquisition");
    startMinimizedBox_ = addCheck(startBox, kStartMinimized, "Automatically &minimize Dravik");
    systemTrayBox_ = addCheck(startBox, kSystemTray, "Minimize to system &tray");
    top->Add(startBox, 0, wxEXPAND | wxALL, 6);

    auto* traceBox = new wxStaticBoxSizer(wxVERTICAL, this, "Debugging and Tracing");
    connectorTraceBox_ =
        addCheck(traceBox, kConnectorTrace, "Enable tracing for data &interface (--> file 'Varnex.log')");
    scriptTraceBox_ =
        addCheck(traceBox, kScriptTrace, "Enable tracing for &JavaScript (--> file 'ZJavaScript.log')");
    traceBox->Add(new wxStaticText(traceBox->GetStaticBox(), wxID_ANY,
                                   "Trace files are stored in the following directory:"),
                  0, wxALL, 3);
    // Read-only, because the folder is only reported and never edited or stored.
    traceDirectoryEdit_ = new wxTextCtrl(traceBox->GetStaticBox(), kTraceDirectory, wxEmptyString,
                                         wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    traceBox->Add(traceDirectoryEdit_, 0, wxEXPAND | wxALL, 3);
    top->Add(traceBox, 0, wxEXPAND | wxLEFT | wxRIGHT, 6);

    auto* displayBox = new wxStaticBoxSizer(wxVERTICAL, this, "User Interface");
    showSimulateDataBox_ = addCheck(displayBox, kShowSimulateData, "Show Test &Data button");
    displayDataBox_ = addCheck(displayBox, kDisplayData, "Display received data in &Protocol window");
    displayHexDataBox_ = addCheck(displayBox, kDisplayHexData, "Display Data as &Hex values");
    top->Add(displayBox, 0, wxEXPAND | wxALL, 6);

    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 6);
    SetSizerAndFit(top);
}

bool COptionDialog::TransferDataToWindow() {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool COptionDialog::TransferDataFromWindow() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

void COptionDialog::DoDataExchange(CDataExchange& exchange) {
    exchange.Check(*autoStartBox_, autoStart_);
    exchange.Check(*startMinimizedBox_, startMinimized_);
    exchange.Check(*systemTrayBox_, systemTray_);
    exchange.Text(*traceDirectoryEdit_, traceDirectory_);
    exchange.Check(*connectorTraceBox_, connectorTrace_);
    exchange.Check(*scriptTraceBox_, scriptTrace_);
    exchange.Check(*showSimulateDataBox_, showSimulateData_);
    exchange.Check(*displayDataBox_, displayData_);
    exchange.Check(*displayHexDataBox_, displayHexData_);
}

void COptionDialog::OnInitDialog(wxInitDialogEvent&) {
    // Where the trace files go; shown only, nothing stores it.
    const std::optional<std::string> folder = platform::TemporaryFolder();
    const std::string shown = folder.value_or(std::string()).substr(0, kLongestPath);
    traceDirectory_ = plx::CAStr(shown.c_str(), static_cast<int>(shown.size()));
    TransferDataToWindow();
    // Runs after the transfer so the enabled state reflects the loaded display-data value, not the
    // control's default.
    displayHexDataBox_->Enable(displayDataBox_->GetValue());
}

void COptionDialog::OnDisplayData(wxCommandEvent&) {
    displayHexDataBox_->Enable(displayDataBox_->GetValue());
}

void COptionDialog::OnOK(wxCommandEvent&) {
    // Captured so that Modify below can only add the flag: an OK that changes nothing leaves an
    // already modified document modified.
    const bool wasModified = document_.IsModified();
    if (!TransferDataFromWindow()) {
        return;
    }
    CSettingsWriter writer;
    writer.Store(settings_.Common.AutoStart, autoStart_);
    writer.Store(settings_.Common.StartMinimized, startMinimized_);
    writer.Store(settings_.Common.SystemTray, systemTray_);
    writer.Store(settings_.Common.ShowSimulateData, showSimulateData_);
    writer.Store(settings_.Common.DisplayData, displayData_);
    // Turns the flag back into a level: off stores 0 and on stores kConnectorTraceLevel.
    writer.Store(settings_.Varnex.TraceLevel, connectorTrace_ != 0 ? kConnectorTraceLevel : 0);
    writer.Store(settings_.JavaScript.TraceLevel, scriptTrace_);
    writer.Store(settings_.Common.DisplayHexData, displayHexData_);
    // The modified flag is true if the document was already modified or if the writer reports a
    // change.
    document_.Modify(wasModified || writer.Changed());
    EndModal(wxID_OK);
}
