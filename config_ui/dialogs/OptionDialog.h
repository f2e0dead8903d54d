#pragma once

#include "foundation/strings/AStr.h"
#include "platform/dialogs/KeyboardDialog.h"

#include <cstdint>

class CDataExchange;
class CDocumentSettings;
class wxCheckBox;
class wxDocument;
class wxTextCtrl;

// The "Preferences" dialog: start-up and tray behaviour, the two trace switches and what the
// protocol window shows. OK writes the values back under the modified rule; Cancel writes nothing.
class COptionDialog : public CKeyboardDialog {
public:
    COptionDialog(CDocumentSettings& settings, wxDocument& document, wxWindow* parent = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    void DoDataExchange(CDataExchange& exchange);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnDisplayData(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CDocumentSettings& settings_;
    wxDocument& document_;
    int32_t autoStart_;
    int32_t startMinimized_;
    int32_t systemTray_;
    int32_t showSimulateData_;
    int32_t displayData_;
    int32_t displayHexData_;
    int32_t connectorTrace_;
    int32_t scriptTrace_;
    plx::CAStr traceDirectory_;

    wxCheckBox* autoStartBox_ = nullptr;
    wxCheckBox* startMinimizedBox_ = nullptr;
    wxCheckBox* systemTrayBox_ = nullptr;
    wxCheckBox* connectorTraceBox_ = nullptr;
    wxCheckBox* scriptTraceBox_ = nullptr;
    wxTextCtrl* traceDirectoryEdit_ = nullptr;
    wxCheckBox* showSimulateDataBox_ = nullptr;
    wxCheckBox* displayDataBox_ = nullptr;
    wxCheckBox* displayHexDataBox_ = nullptr;
};
