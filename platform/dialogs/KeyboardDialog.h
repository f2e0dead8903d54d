#pragma once

#include <wx/dialog.h>

class wxStdDialogButtonSizer;

// A dialog that the keyboard works as operators know it from the dialogs of the system the
// program comes from, where the toolkit left alone does otherwise:
// - it opens with the focus on the first control in tab order that can take it, once its own
//   initialisation has decided what is shown and enabled (the toolkit gives it to the default
//   button, or with none to nothing, so that not even Escape reaches the dialog);
// - a label's mnemonic moves the focus to its control, the one after the label in tab order, and
//   does nothing while that control is disabled or hidden (the toolkit sends it to the window made
//   after the label, whatever that is); a group box's title moves it to the first control in the
//   box that the keyboard can reach; a button whose text has no mnemonic takes none (the toolkit
//   gives "OK" and "Cancel" its own, "_OK" and "_Cancel"); mnemonics work whichever control has
//   the focus;
// - keys typed the moment it shows already follow its tab order (wx hands that order to the toolkit
//   only once the loop has been idle).
// Return presses the default button (OK, which CreateOkCancelButtons makes the default) unless the
// focused control takes Return itself; the toolkit does that on its own once a button is the default.
class CKeyboardDialog : public wxDialog {
public:
    CKeyboardDialog();
    CKeyboardDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                    const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                    long style = wxDEFAULT_DIALOG_STYLE);

    void InitDialog() override;

protected:
    // The control that has the focus when the dialog opens: the first in tab order that can take it,
    // unless the dialog names another.
    virtual wxWindow* InitialFocus();
    // "OK" (the default button, or `okText`) and "Cancel", without mnemonics: the toolkit's own
    // buttons for these ids would take letters that the dialog's controls have.
    wxStdDialogButtonSizer* CreateOkCancelButtons(const wxString& okText = "OK");
    // The control with the focus shows its focus ring from the moment the dialog opens (the toolkit
    // shows none until a key has been pressed in the dialog).
    void ShowFocusRingFromTheStart();

private:
    void OnCharHook(wxKeyEvent& event);
    void SetUpMnemonics();

    bool mnemonicsSetUp_ = false;
    bool focusRingFromTheStart_ = false;
};
