#pragma once

#include "platform/dialogs/KeyboardDialog.h"

#include <array>
#include <cstdint>

class CDataExchange;
class CHotKeySettings;
class IScriptEditorHost;
class wxCheckBox;
class wxChoice;
class wxDocument;
class wxToggleButton;

// The "Hotkey" dialog: the global key that runs the OnHotkey script, as a Windows virtual-key
// code with its modifiers. "Script Editor..." keeps the settings, ends the dialog with OK and has
// the host open the script editor at OnHotkey; the dialog's modal run returns once it closed.
class CHotkeyDlg : public CKeyboardDialog {
public:
    CHotkeyDlg(CHotKeySettings& settings, wxDocument& document, IScriptEditorHost& host, wxWindow* parent);

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

private:
    void CreateControls();
    void DoDataExchange(CDataExchange& exchange);
    // Writes the settings under the modified rule and ends the dialog with OK.
    void SaveAndClose();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnEnableHotkey(wxCommandEvent& event);
    void OnKeySelChange(wxCommandEvent& event);
    void OnScriptEditor(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    CHotKeySettings& settings_;
    wxDocument& document_;
    IScriptEditorHost& host_;
    int32_t enabled_;

    wxCheckBox* enableBox_ = nullptr;
    // Shift, Ctrl, Alt, Win.
    std::array<wxToggleButton*, 4> modifiers_{};
    wxChoice* keys_ = nullptr;
    wxChoice* letters_ = nullptr;
};
