#pragma once

#include "foundation/strings/AStr.h"
#include "platform/dialogs/KeyboardDialog.h"

#include <cstdint>

class CDataExchange;
class CVarnexSettings;
class wxCheckBox;
class wxDocument;
class wxTextCtrl;

// The "Data Packets" dialog: how the connector cuts received data into packets, by size,
// time-out and delimiter. OK writes the fields back under the modified rule; Cancel writes nothing.
class CPacketsDialog : public CKeyboardDialog {
public:
    CPacketsDialog(CVarnexSettings& settings, wxDocument& document, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    void LoadSettings();
    void UpdateDelimiterControls();
    void DoDataExchange(CDataExchange& exchange);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnInfinite(wxCommandEvent& event);
    void OnEnableDelimiter(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CVarnexSettings& settings_;
    wxDocument& document_;
    int32_t bytes_ = 0;
    int32_t timeout_ = 0;
    int32_t infinite_ = 0;
    int32_t useDelimiter_ = 0;
    int32_t includeDelimiter_ = 0;
    plx::CAStr delimiter_;

    wxTextCtrl* bytesEdit_ = nullptr;
    wxTextCtrl* timeoutEdit_ = nullptr;
    wxCheckBox* infiniteBox_ = nullptr;
    wxCheckBox* useDelimiterBox_ = nullptr;
    wxTextCtrl* delimiterEdit_ = nullptr;
    wxCheckBox* includeDelimiterBox_ = nullptr;
};
