#include "platform/dialogs/KeyboardDialog.h"

#include "platform/dialogs/DialogTabOrder.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <gtk/gtk.h>

namespace {

// The toolkit's label, when `widget` is one with a mnemonic.
GtkLabel* MnemonicLabel(GtkWidget* widget) {
    if (!GTK_IS_LABEL(widget)) {
        return nullptr;
    }
    GtkLabel* label = GTK_LABEL(widget);
    return gtk_label_get_use_underline(label) && gtk_label_get_mnemonic_keyval(label) != GDK_KEY_VoidSymbol
               ? label
               : nullptr;
}

gboolean FocusControlOfLabel(GtkWidget*, gboolean, gpointer window) {
    auto* label = static_cast<wxWindow*>(window);
    // A disabled or hidden control keeps its label's letter: the key does nothing, rather than
    // taking the focus on to whatever control comes next, in another group perhaps.
    if (wxWindow* control = dialog_tab_order::ControlOfLabel(*wxGetTopLevelParent(label), *label);
        control != nullptr && dialog_tab_order::IsReachable(*control)) {
        control->SetFocus();
    }
    return TRUE;
}

gboolean FocusFirstControlInBox(GtkWidget*, gboolean, gpointer window) {
    if (wxWindow* control = dialog_tab_order::FirstControl(*static_cast<wxWindow*>(window))) {
        control->SetFocus();
    }
    return TRUE;
}

void SendMnemonicsOfLabelsIn(wxWindow& parent) {
    for (wxWindow* child : parent.GetChildren()) {
        if (child->IsTopLevel()) {
            continue;
        }
        GtkWidget* widget = child->GetHandle();
        if (GTK_IS_FRAME(widget)) {
            if (GtkLabel* title = MnemonicLabel(gtk_frame_get_label_widget(GTK_FRAME(widget)))) {
                g_signal_connect(title, "mnemonic-activate", G_CALLBACK(FocusFirstControlInBox), child);
            }
        } else if (GtkLabel* label = MnemonicLabel(widget)) {
            g_signal_connect(label, "mnemonic-activate", G_CALLBACK(FocusControlOfLabel), child);
        }
        SendMnemonicsOfLabelsIn(*child);
    }
}

// The toolkit shows a button with a stock id and the stock text ("OK" on wxID_OK) as its own stock
// button, mnemonic included ("_OK"); one whose text has no mnemonic shows it as it is.
void ShowButtonTextsAsGivenIn(wxWindow& parent) {
    for (wxWindow* child : parent.GetChildren()) {
        if (child->IsTopLevel()) {
            continue;
        }
        if (const auto* button = dynamic_cast<const wxButton*>(child);
            button != nullptr && wxControl::FindAccelIndex(button->GetLabel()) == wxNOT_FOUND) {
            g_object_set(button->GetHandle(), "use-stock", FALSE, "use-underline", FALSE, "label",
                         static_cast<const char*>(button->GetLabel().utf8_str()), nullptr);
        }
        ShowButtonTextsAsGivenIn(*child);
    }
}

// wx hands the toolkit a window's tab order when the loop is next idle. Until then the toolkit
// orders the controls by where they lie, and before it has first laid the dialog out, by the order
// they were made in: keys typed the moment the dialog shows would follow that order.
void HandTabOrderToToolkitIn(wxWindow& window) {
    window.OnInternalIdle();
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsTopLevel() && !child->GetChildren().empty()) {
            HandTabOrderToToolkitIn(*child);
        }
    }
}

} // namespace

CKeyboardDialog::CKeyboardDialog() {
    Bind(wxEVT_CHAR_HOOK, &CKeyboardDialog::OnCharHook, this);
}

CKeyboardDialog::CKeyboardDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style) {
    Bind(wxEVT_CHAR_HOOK, &CKeyboardDialog::OnCharHook, this);
}

void CKeyboardDialog::InitDialog() {
    wxDialog::InitDialog();
    SetUpMnemonics();
    HandTabOrderToToolkitIn(*this);
    if (wxWindow* first = InitialFocus()) {
        first->SetFocus();
    }
    if (focusRingFromTheStart_) {
        gtk_window_set_focus_visible(GTK_WINDOW(GetHandle()), TRUE);
    }
}

wxWindow* CKeyboardDialog::InitialFocus() {
    return dialog_tab_order::FirstControl(*this);
}

void CKeyboardDialog::SetUpMnemonics() {
    // Once: a dialog shown again keeps its labels and buttons.
    if (!mnemonicsSetUp_) {
        mnemonicsSetUp_ = true;
        SendMnemonicsOfLabelsIn(*this);
        ShowButtonTextsAsGivenIn(*this);
    }
}

void CKeyboardDialog::ShowFocusRingFromTheStart() {
    focusRingFromTheStart_ = true;
}

wxStdDialogButtonSizer* CKeyboardDialog::CreateOkCancelButtons(const wxString& okText) {
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, okText);
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "Cancel"));
    buttons->Realize();
    return buttons;
}

void CKeyboardDialog::OnCharHook(wxKeyEvent& event) {
    event.Skip();
    if (event.GetModifiers() != wxMOD_ALT) {
        return;
    }
    // The dialog's mnemonics before the focused control: wx offers a key to the control first, and
    // one that refuses letters (a field for digits) would swallow Alt with a letter.
    GtkWindow* window = GTK_WINDOW(GetHandle());
    if (gtk_window_mnemonic_activate(window, gdk_keyval_to_lower(event.GetRawKeyCode()),
                                     gtk_window_get_mnemonic_modifier(window))) {
        event.Skip(false);
    }
}
