/*
 * Edits the hot-key settings through an enable box, four modifier toggle buttons and two lists for
 * the key. OnInitDialog fills the lists, whose client data carries each key's code, selects the
 * stored key and sets the toggles from the stored flags. Only the enable flag passes through the
 * data exchange; SaveAndClose reads the rest straight from the controls. SaveAndClose writes
 * through CSettingsWriter and keeps the document modified if it already was, and both OK and
 * Script Editor end the dialog through it.
 */
#include "config_ui/dialogs/HotkeyDlg.h"

#include "app/document/HotKeySettings.h"
#include "config_ui/dialogs/DataExchange.h"
#include "config_ui/dialogs/ScriptEditorHost.h"
#include "config_ui/dialogs/SettingsWriter.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/docview.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>

namespace {

// These are the control ids; kScriptEditor and wxID_OK route the button events bound in the
// constructor.
enum : int {
    kKeys = 1037,
    kShift = 1038,
    kCtrl = 1039,
    kAlt = 1040,
    kWin = 1041,
    kLetters = 1045,
    kScriptEditor = 1075,
    kEnable = 1078,
};

struct NamedKey {
    const char* name;
    int32_t code;
};

// The keys offered, with their Windows virtual-key codes; the last entry leaves the choice to
// the letter list.
constexpr NamedKey kKeyTable[] = {
    {"ADD", 107},        {"BACKSPACE", 8},     {"DECIMAL", 110}, {"DELETE", 46},     {"DIVIDE", 111},
    {"DOWN ARROW", 40},  {"END", 35},          {"ENTER", 13},    {"ESCAPE", 27},     {"F1", 112},
    {"F2", 113},         {"F3", 114},          {"F4", 115},      {"F5", 116},        {"F6", 117},
    {"F7", 118},         {"F8", 119},          {"F9", 120},      {"F10", 121},       {"F11", 122},
    {"HELP", 47},        {"HOME", 36},         {"INSERT", 45},   {"LEFT ARROW", 37}, {"MULTIPLY", 106},
    {"NUM LOCK", 144},   {"NUM0", 96},         {"NUM1", 97},     {"NUM2", 98},       {"NUM3", 99},
    {"NUM4", 100},       {"NUM5", 101},        {"NUM6", 102},    {"NUM7", 103},      {"NUM8", 104},
    {"NUM9", 105},       {"PAGE-DOWN", 34},    {"PAGE-UP", 33},  {"PRINT", 42},      {"RETURN", 13},
    {"RIGHT ARROW", 39}, {"SCROLL LOCK", 145}, {"SPACE", 32},    {"SUBTRACT", 109},  {"TAB", 9},
    {"UP ARROW", 38},    {"Other...", 0},
};

// Modifier bits of the buttons, in the order Shift, Ctrl, Alt, Win.
constexpr int32_t kModifierBits[] = {4, 2, 1, 8};
// The section of the OnHotkey script.
constexpr int kOnHotkeySection = 4;

} // namespace

CHotkeyDlg::CHotkeyDlg(CHotKeySettings& settings, wxDocument& document, IScriptEditorHost& host,
                       wxWindow* parent)
    : CKeyboardDialog(parent, wxID_ANY, "Hotkey"), settings_(settings), document_(document), host_(host),
      enabled_(settings.Enabled) {
    // The controls must exist before the binds below, which reach enableBox_ and keys_.
    CreateControls();
    Bind(wxEVT_INIT_DIALOG, &CHotkeyDlg::OnInitDialog, this);
    enableBox_->Bind(wxEVT_CHECKBOX, &CHotkeyDlg::OnEnableHotkey, this);
    keys_->Bind(wxEVT_CHOICE, &CHotkeyDlg::OnKeySelChange, this);
    Bind(wxEVT_BUTTON, &CHotkeyDlg::OnScriptEditor, this, kScriptEditor);
    Bind(wxEVT_BUTTON, &CHotkeyDlg::OnOK, this, wxID_OK);
}

void CHotkeyDlg::CreateControls() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* hotkeyBox = new wxStaticBoxSizer(wxVERTICAL, this, "Hotkey");
    wxWindow* box = hotkeyBox->GetStaticBox();
    enableBox_ = new wxCheckBox(box, kEnable, "&Enable Hotkey");
    hotkeyBox->Add(enableBox_, 0, wxALL, 3);

    auto* modifierRow = new wxBoxSizer(wxHORIZONTAL);
    modifierRow->Add(new wxStaticText(box, wxID_ANY, "Modifiers:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    const std::array<std::pair<int, const char*>, 4> buttons = {
        {{kShift, "&Shift"}, {kCtrl, "&Ctrl"}, {kAlt, "&Alt"}, {kWin, "&Win"}}};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) {
            modifierRow->Add(new wxStaticText(box, wxID_ANY, "+"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        }
        // modifiers_[i] is made in the same Shift, Ctrl, Alt, Win order as kModifierBits;
        // SaveAndClose and OnInitDialog pair the two by index.
        modifiers_[i] = new wxToggleButton(box, buttons[i].first, buttons[i].second);
        modifierRow->Add(modifiers_[i], 0, wxALL, 3);
    }
    hotkeyBox->Add(modifierRow);

    auto* keyRow = new wxBoxSizer(wxHORIZONTAL);
    // The label before its list, which its mnemonic reaches.
    keyRow->Add(new wxStaticText(box, wxID_ANY, "&Key:"), 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
    keys_ = new wxChoice(box, kKeys);
    // Both lists sit in one row; letters_ is hidden unless "Other..." is chosen.
    letters_ = new wxChoice(box, kLetters);
    keyRow->Add(keys_, 0, wxALL, 3);
    keyRow->Add(letters_, 0, wxALL, 3);
    hotkeyBox->Add(keyRow);

    hotkeyBox->Add(
        new wxStaticText(box, wxID_ANY,
                         "Description:\nEach time the Hotkey is pressed the JavaScript code section "
                         "OnHotkey will be executed.\nTherefore the communication must be started!"),
        0, wxALL, 3);
    hotkeyBox->Add(new wxButton(box, kScriptEditor, "Script Editor..."), 0, wxALL, 3);
    top->Add(hotkeyBox, 0, wxEXPAND | wxALL, 6);

    top->Add(CreateOkCancelButtons(), 0, wxEXPAND | wxALL, 6);
    // SetSizerAndFit sizes the dialog while letters_ is still shown; hiding it later only changes
    // the layout.
    SetSizerAndFit(top);
}

bool CHotkeyDlg::TransferDataToWindow() {
    CDataExchange exchange(CDataExchange::Direction::Show);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

bool CHotkeyDlg::TransferDataFromWindow() {
    CDataExchange exchange(CDataExchange::Direction::Read);
    DoDataExchange(exchange);
    return !exchange.Failed();
}

void CHotkeyDlg::DoDataExchange(CDataExchange& exchange) {
    // Only the enable flag passes through the exchange, so a transfer in this dialog can never be
    // refused.
    exchange.Check(*enableBox_, enabled_);
}

void CHotkeyDlg::OnInitDialog(wxInitDialogEvent&) {
    for (const NamedKey& key : kKeyTable) {
        // Each entry's client data is its key code. "Other..." gets 0, which SaveAndClose takes as
        // the cue to read the letter list.
        keys_->Append(key.name, reinterpret_cast<void*>(static_cast<intptr_t>(key.code)));
    }
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        // Letters and digits carry their own character code as client data.
        letters_->Append(wxString(letter), reinterpret_cast<void*>(static_cast<intptr_t>(letter)));
    }
    for (char digit = '0'; digit <= '9'; ++digit) {
        letters_->Append(wxString(digit), reinterpret_cast<void*>(static_cast<intptr_t>(digit)));
    }

    const int other = static_cast<int>(keys_->GetCount()) - 1;
    int selection = other;
    // The search stops before "Other..." and takes the first match. A stored code of 13 therefore
    // shows as ENTER, never RETURN, since both carry 13.
    for (int i = 0; i < other; ++i) {
        if (CDataExchange::ItemData(*keys_, i) == settings_.VKey) {
            selection = i;
            break;
        }
    }
    keys_->SetSelection(selection);
    if (selection == other) {
        // The letter list has one-character entries: the prefix search finds the key's own letter.
        const wxString letter =
            settings_.VKey > 0 ? wxString(wxUniChar(static_cast<unsigned>(settings_.VKey))) : wxString();
        // A code found in neither list leaves letters_ with no selection. Since FindPrefix ignores
        // case, the code of a lowercase letter also selects its capital.
        letters_->SetSelection(letter.empty() ? wxNOT_FOUND : CDataExchange::FindPrefix(*letters_, letter));
    } else {
        // A key taken from the table needs no letter list.
        letters_->Hide();
    }

    for (std::size_t i = 0; i < modifiers_.size(); ++i) {
        // Each toggle is down when its bit is set in the stored flags; for example, flags 6 press
        // Shift and Ctrl.
        modifiers_[i]->SetValue((settings_.KeyModifierFlags & kModifierBits[i]) != 0);
    }
    TransferDataToWindow();
    wxCommandEvent none;
    // Called once directly, so the controls start enabled or disabled to match the stored flag.
    OnEnableHotkey(none);
}

void CHotkeyDlg::OnEnableHotkey(wxCommandEvent&) {
    // Reads the box into enabled_ first; the toggles and lists then follow that value.
    TransferDataFromWindow();
    for (wxToggleButton* button : modifiers_) {
        button->Enable(enabled_ != 0);
    }
    keys_->Enable(enabled_ != 0);
    letters_->Enable(enabled_ != 0);
}

void CHotkeyDlg::OnKeySelChange(wxCommandEvent&) {
    // Choosing "Other..." shows the letter list at its first entry and moves the focus there.
    // Layout is needed because showing or hiding a list changes the row.
    if (keys_->GetSelection() == static_cast<int>(keys_->GetCount()) - 1) {
        letters_->Show();
        letters_->SetSelection(0);
        letters_->SetFocus();
    } else {
        letters_->Hide();
    }
    Layout();
}

void CHotkeyDlg::SaveAndClose() {
    // Read before anything is written, so a document that was already modified stays modified even
    // when no value changes.
    const bool wasModified = document_.IsModified();
    if (!TransferDataFromWindow()) {
        return;
    }
    int32_t modifiers = 0;
    for (std::size_t i = 0; i < modifiers_.size(); ++i) {
        if (modifiers_[i]->GetValue()) {
            modifiers |= kModifierBits[i];
        }
    }
    // The key starts as the stored one. It is kept when no entry is selected, or when "Other..."
    // is chosen with no letter selected.
    int32_t key = settings_.VKey;
    if (const int selection = keys_->GetSelection(); selection != wxNOT_FOUND) {
        key = static_cast<int32_t>(CDataExchange::ItemData(*keys_, selection));
        if (key == 0) {
            const int letter = letters_->GetSelection();
            key = letter != wxNOT_FOUND ? static_cast<int32_t>(CDataExchange::ItemData(*letters_, letter))
                                        : settings_.VKey;
        }
    }
    CSettingsWriter writer;
    writer.Store(settings_.VKey, key);
    writer.Store(settings_.KeyModifierFlags, modifiers);
    writer.Store(settings_.Enabled, enabled_);
    // The document becomes modified if it was modified before or if the writer reports a change.
    document_.Modify(wasModified || writer.Changed());
    EndModal(wxID_OK);
}

void CHotkeyDlg::OnOK(wxCommandEvent&) {
    SaveAndClose();
}

void CHotkeyDlg::OnScriptEditor(wxCommandEvent&) {
    // The transfer only reads the enable box, so it cannot be refused, and the settings are always
    // saved before the editor opens.
    SaveAndClose();
    // The hot-key dialog has ended; its modal run returns once the editor has closed.
    host_.OpenScriptEditorAt(kOnHotkeySection);
}
