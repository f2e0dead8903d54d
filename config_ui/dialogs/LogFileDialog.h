#pragma once

#include "foundation/strings/AStr.h"
#include "platform/dialogs/KeyboardDialog.h"

#include <cstdint>

class CDataExchange;
class CFileSettings;
class wxCheckBox;
class wxDocument;
class wxTextCtrl;

// The "Logfile" dialog: whether and where the acquisition logs its data, and how often the
// buffered data moves on to a new file. Unlike the other settings dialogs it counts a field as
// changed when the operator edited it at all, and it only ever marks the document modified.
// The class keeps its established name, spelt with a double "i"; only its files are spelt plainly.
class CLogFileDiialog : public CKeyboardDialog {
public:
    CLogFileDiialog(CFileSettings& settings, wxDocument& document, wxWindow* parent = nullptr);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    void DoDataExchange(CDataExchange& exchange);

    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnableLogfile(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CFileSettings& settings_;
    wxDocument& document_;
    int32_t enabled_;
    plx::CAStr extension_;
    plx::CAStr directory_;
    plx::CAStr fileName_;
    uint32_t interval_;

    wxCheckBox* enableBox_ = nullptr;
    wxTextCtrl* directoryEdit_ = nullptr;
    wxTextCtrl* fileNameEdit_ = nullptr;
    wxTextCtrl* extensionEdit_ = nullptr;
    wxTextCtrl* intervalEdit_ = nullptr;
};
