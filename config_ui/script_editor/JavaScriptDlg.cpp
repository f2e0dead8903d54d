/*
 * Runs the script editor. The constructor loads and parses the sample library, builds the
 * controls, loads each section's text into its own editor and fills the category tree. Choosing a
 * tree node lists that category's entries, and choosing an entry shows its description and
 * remembers it for Insert. Insert either pastes a snippet into the shown editor or, once the
 * operator agrees, replaces every section with a sample. SelectSection keeps exactly one editor
 * visible, with currentEditor_ pointing at it. OK, and a Cancel answered with Yes, go through
 * SaveAndClose, which checks syntax only while scripting is enabled and then writes the texts and
 * the enabled value back.
 */
#include "config_ui/script_editor/JavaScriptDlg.h"

#include "app/ProgramTitle.h"
#include "app/WxAnsiText.h"
#include "app/document/JavaScriptSettings.h"
#include "config_ui/script_editor/MRBScintillaCtrl.h"
#include "config_ui/script_editor/ScriptKeywords.h"
#include "controls/ButtonST.h"
#include "controls/MRBListCtrl.h"
#include "resources/ResourceImage.h"
#include "scripthost/ZJSGlobalObject.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/docview.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <algorithm>
#include <cstring>

namespace {

// The sections as the operator sees them, with their radio buttons' captions and places (in
// dialog units, on one row).
struct SectionControl {
    const char* name;
    const char* caption;
    int x;
    int width;
    int height;
};
// Indexed by section number: entry i gives the caption and place of radio button i and the name
// shown for editor i.
constexpr std::array<SectionControl, settings::kScriptSectionCount> kSectionControls{{
    {"Global Definitions", "&Global Definitions", 13, 72, 9},
    {"OnStart", "On&Start", 90, 40, 10},
    {"OnData", "On&Data", 140, 41, 10},
    {"OnStop", "OnSto&p", 190, 40, 10},
    {"OnHotkey", "On&Hotkey", 237, 48, 10},
    {"OnTimer", "On&Timer", 289, 43, 10},
}};

// Editor ids run from kFirstEditorId upwards, one per section, and the section buttons likewise
// from kFirstSectionButtonId; the constructor binds that button range as one block.
enum ControlId {
    kInsertId = 1046,
    kEnableId = 1047,
    kClearAllId = 1048,
    kDescriptionId = 1049,
    kFirstEditorId = 1050,
    kTreeId = 1066,
    kListId = 1068,
    kGroupId = 1071,
    kFirstSectionButtonId = 1072,
};

constexpr int kProgramIcon = 128;
constexpr int kCategoryImages = 181;
constexpr int kInsertIcon = 189;
constexpr int kCategoryImageWidth = 17;
// Every category node shows image 1 of the list, which is the second image cut from the strip.
constexpr int kCategoryImage = 1;

// The entries a tree node stands for; inner nodes of a path carry none.
class CategoryNodeData : public wxTreeItemData {
public:
    // Points into the library's categories; the node data does not free it.
    explicit CategoryNodeData(const CategoryItem* category) : category_(category) {}
    const CategoryItem* Category() const { return category_; }

private:
    const CategoryItem* category_;
};

// Sort callback for the item list: each argument is the ListItem pointer stored as the row's data,
// and rows are ordered by ascending order, with ties equal.
int wxCALLBACK CompareEntryOrder(wxIntPtr first, wxIntPtr second, wxIntPtr) {
    const int a = reinterpret_cast<const ListItem*>(first)->order;
    const int b = reinterpret_cast<const ListItem*>(second)->order;
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Returns the id of the button pressed, for example wxID_YES.
int AskProgramQuestion(wxWindow* parent, const char* question, long style) {
    wxMessageDialog dialog(parent, AnsiToWx(question), kProgramTitle, style | wxICON_QUESTION);
    return dialog.ShowModal();
}

} // namespace

CJavaScriptDlg::CJavaScriptDlg(wxWindow* parent, CJavaScriptSettings& scripts, wxDocument& document,
                               const char* libraryFile)
    : scripts_(scripts), document_(document) {
    // Loaded before Create, so an error box has the caller's window as its parent; the dialog
    // still opens with whatever was loaded.
    const plx::CAStr problem = library_.Load(libraryFile);
    if (!problem.IsEmpty()) {
        wxMessageDialog message(parent, AnsiToWx(problem.c_str()), kProgramTitle, wxOK | wxICON_ERROR);
        message.ShowModal();
    }
    Create(parent, wxID_ANY, "Script Editor", wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    const wxImage icon = LoadResourceImage(ResourceType::Icon, kProgramIcon);
    if (icon.IsOk()) {
        wxIcon windowIcon;
        windowIcon.CopyFromBitmap(wxBitmap(icon));
        SetIcon(windowIcon);
    }

    // Parsing precedes FillTree, which reads library_.Categories().
    library_.Parse();
    CreateControls();
    // enabled_ must be set before LoadEditors, which enables the editors and Insert from it.
    enabled_ = scripts_.Enabled;
    enableBox_->SetValue(enabled_ != 0);
    LoadEditors();

    Bind(wxEVT_INIT_DIALOG, &CJavaScriptDlg::OnInitDialog, this);
    Bind(wxEVT_CHAR_HOOK, &CJavaScriptDlg::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CJavaScriptDlg::OnInsert, this, kInsertId);
    Bind(wxEVT_CHECKBOX, &CJavaScriptDlg::OnEnableScripting, this, kEnableId);
    Bind(wxEVT_BUTTON, &CJavaScriptDlg::OnClearAll, this, kClearAllId);
    // One binding covers every section button, because their ids are consecutive.
    Bind(wxEVT_RADIOBUTTON, &CJavaScriptDlg::OnSectionButton, this, kFirstSectionButtonId,
         kFirstSectionButtonId + static_cast<int>(settings::kScriptSectionCount) - 1);
    Bind(wxEVT_TREE_SEL_CHANGED, &CJavaScriptDlg::OnTreeSelChanged, this, kTreeId);
    Bind(wxEVT_LIST_ITEM_SELECTED, &CJavaScriptDlg::OnListItemSelected, this, kListId);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CJavaScriptDlg::OnListDblClk, this, kListId);
    Bind(wxEVT_BUTTON, &CJavaScriptDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CJavaScriptDlg::OnCancel, this, wxID_CANCEL);

    // Runs after the tree handler is bound, so a selection that FillTree makes can fill the list
    // through OnTreeSelChanged.
    FillTree();
}

void CJavaScriptDlg::CreateControls() {
    // Positions and sizes are given in dialog units and converted to pixels here.
    const auto place = [this](int x, int y, int width, int height) {
        return std::make_pair(ConvertDialogToPixels(wxPoint(x, y)),
                              ConvertDialogToPixels(wxSize(width, height)));
    };
    auto [position, size] = place(7, 7, 180, 10);
    enableBox_ = new wxCheckBox(this, kEnableId, "Enable &JavaScript (TM)", position, size);
    std::tie(position, size) = place(7, 20, 170, 99);
    tree_ = new wxTreeCtrl(this, kTreeId, position, size,
                           wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_FULL_ROW_HIGHLIGHT |
                               wxTR_SINGLE | wxBORDER_SUNKEN);
    std::tie(position, size) = place(180, 20, 347, 99);
    list_ = new MRBListCtrl(this, kListId, position, size, wxLC_REPORT | wxLC_SINGLE_SEL | wxBORDER_SUNKEN);
    std::tie(position, size) = place(7, 124, 520, 76);
    description_ = new wxTextCtrl(this, kDescriptionId, wxEmptyString, position, size,
                                  wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL);
    std::tie(position, size) = place(7, 204, 327, 24);
    new wxStaticBox(this, kGroupId, "Edit Code:", position, size);
    for (std::size_t index = 0; index < kSectionControls.size(); ++index) {
        const SectionControl& section = kSectionControls[index];
        std::tie(position, size) = place(section.x, 214, section.width, section.height);
        sectionButtons_[index] =
            new wxRadioButton(this, kFirstSectionButtonId + static_cast<int>(index), section.caption,
                              position, size, index == 0 ? wxRB_GROUP : 0);
    }
    std::tie(position, size) = place(480, 210, 47, 14);
    insertButton_ = new CButtonST(this, kInsertId, "&Insert", position, size);
    insertButton_->SetFlatStyle(true);
    insertButton_->SetFlatFocusRect(true);
    insertButton_->SetIconResource(kInsertIcon, 0);
    std::tie(position, size) = place(6, 369, 87, 14);
    new wxButton(this, kClearAllId, "&Clear all Scripts", position, size);
    std::tie(position, size) = place(423, 369, 50, 14);
    auto* ok = new wxButton(this, wxID_OK, "&OK", position, size);
    ok->SetDefault();
    std::tie(position, size) = place(477, 369, 50, 14);
    new wxButton(this, wxID_CANCEL, "&Cancel", position, size);

    // The editors share the rectangle below the section buttons, one shown at a time.
    std::tie(position, size) = place(7, 232, 520, 132);
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        editors_[index] = new CMRBScintillaCtrl;
        editors_[index]->Create(this, kFirstEditorId + static_cast<int>(index), position, size);
    }

    // The list and description widen with the dialog, Insert moves right, the editors grow both
    // ways, Clear All moves down and OK and Cancel keep to the bottom-right corner; the tree keeps
    // its place and size.
    AddAnchor(kListId, ANCHOR_SIZE_X);
    AddAnchor(kDescriptionId, ANCHOR_SIZE_X);
    AddAnchor(kInsertId, ANCHOR_MOVE_X);
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        AddAnchor(kFirstEditorId + static_cast<int>(index), ANCHOR_SIZE_X | ANCHOR_SIZE_Y);
    }
    AddAnchor(kClearAllId, ANCHOR_MOVE_Y);
    AddAnchor(wxID_OK, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    AddAnchor(wxID_CANCEL, ANCHOR_MOVE_X | ANCHOR_MOVE_Y);
    ShowGripper(true);
    SetDesignClientSize(ConvertDialogToPixels(wxSize(534, 390)));

    // The usable width leaves room for a vertical scroll bar, and the two columns split it evenly.
    const int width = list_->GetClientSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list_);
    list_->InsertColumn(0, "Code", wxLIST_FORMAT_LEFT, width);
    list_->InsertColumn(1, "Description", wxLIST_FORMAT_LEFT, width);
    list_->SetColumnWidth(0, width / 2);
    list_->SetColumnWidth(1, width / 2);
}

void CJavaScriptDlg::LoadEditors() {
    for (CMRBScintillaCtrl* editor : editors_) {
        editor->SetEditorDefaults();
        editor->ApplyJavaScriptStyles();
        script_editor::ApplyScriptKeywords(*editor);
    }
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        editors_[index]->SetAllText(scripts_.Section(index).c_str());
    }
    // With scripting disabled, neither Insert nor any editor takes input.
    insertButton_->Enable(enabled_ != 0);
    for (CMRBScintillaCtrl* editor : editors_) {
        // The loaded texts are where the operator starts: neither modified nor undoable.
        editor->EmptyUndoBuffer();
        editor->Enable(enabled_ != 0);
    }
}

void CJavaScriptDlg::FillTree() {
    const wxImage strip = LoadResourceImage(ResourceType::Bitmap, kCategoryImages);
    if (strip.IsOk()) {
        // The strip is cut into its images here: the image list's own cutting of a strip reads
        // past the end of GTK's bitmap when the image width is odd.
        auto* imageList = new wxImageList(kCategoryImageWidth, strip.GetHeight());
        // Only whole images are cut; for example, a strip 51 pixels wide yields images at 0, 17
        // and 34, while 50 pixels would yield only two.
        for (int left = 0; left + kCategoryImageWidth <= strip.GetWidth(); left += kCategoryImageWidth) {
            wxImage image = strip.GetSubImage(wxRect(left, 0, kCategoryImageWidth, strip.GetHeight()));
            // White pixels become transparent.
            image.SetMaskColour(255, 255, 255);
            imageList->Add(wxBitmap(image));
        }
        tree_->AssignImageList(imageList);
    }
    const wxTreeItemId root = tree_->AddRoot(wxEmptyString);
    for (std::size_t index = 0; index < library_.Categories().size(); ++index) {
        const CategoryItem* category = library_.Categories()[index];
        InsertTreePath(root, category->path, category, kCategoryImage);
    }
    // With at least two top-level categories, the second is opened and its first child selected;
    // with fewer, nothing is selected and the list starts empty.
    if (tree_->GetChildrenCount(root, false) >= 2) {
        wxTreeItemIdValue cookie;
        const wxTreeItemId second = tree_->GetNextSibling(tree_->GetFirstChild(root, cookie));
        tree_->Expand(second);
        const wxTreeItemId child = tree_->GetFirstChild(second, cookie);
        if (child.IsOk()) {
            tree_->SelectItem(child);
        }
    }
}

// Walks one path level per call, matching each level against the existing children without regard
// to case. For example, "Strings\Trim" finds or appends "Strings" under the parent, then recurses
// with "Trim" beneath it. Only the last level gets the category, so a later category with the same
// path replaces the earlier one's data. A trailing "\" ends the path at the level before it, and
// an empty first level, as in "" or "\x", inserts nothing.
void CJavaScriptDlg::InsertTreePath(const wxTreeItemId& parent, const plx::CAStr& path,
                                    const CategoryItem* data, int image) {
    const char* separator = std::strchr(path.c_str(), '\\');
    const plx::CAStr head =
        separator != nullptr ? plx::CAStr(path.c_str(), static_cast<int>(separator - path.c_str())) : path;
    if (head.IsEmpty()) {
        return;
    }
    wxTreeItemIdValue cookie;
    wxTreeItemId node;
    for (wxTreeItemId child = tree_->GetFirstChild(parent, cookie); child.IsOk();
         child = tree_->GetNextChild(parent, cookie)) {
        if (plx::CAStr(WxToAnsi(tree_->GetItemText(child)).c_str()).CompareNoCase(head.c_str()) == 0) {
            node = child;
            break;
        }
    }
    if (!node.IsOk()) {
        node = tree_->AppendItem(parent, AnsiToWx(head.c_str()), image, image);
    }
    if (separator == nullptr || separator[1] == '\0') {
        // The tree does not free data it is given in place of earlier data.
        delete tree_->GetItemData(node);
        tree_->SetItemData(node, new CategoryNodeData(data));
    } else {
        InsertTreePath(node, plx::CAStr(separator + 1), data, image);
    }
}

void CJavaScriptDlg::OnTreeSelChanged(wxTreeEvent& event) {
    list_->DeleteAllItems();
    const wxTreeItemId item = event.GetItem();
    // Inner path nodes carry no data, so selecting one leaves the list empty.
    const auto* data = item.IsOk() ? static_cast<const CategoryNodeData*>(tree_->GetItemData(item)) : nullptr;
    if (data != nullptr) {
        FillItemList(*data->Category());
    }
}

void CJavaScriptDlg::FillItemList(const CategoryItem& category) {
    for (std::size_t index = 0; index < category.entries.size(); ++index) {
        const ListItem* entry = category.entries[index];
        // Each entry is inserted at row 0, which reverses file order; the sort below puts the rows
        // in order of their order field.
        const long row = list_->InsertItem(0, AnsiToWx(entry->name.c_str()));
        list_->SetItemText(row, 1, AnsiToWx(entry->shortDescription.c_str()));
        // The pointer stored here is what CompareEntryOrder and ShowItemDescription read back.
        list_->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(entry));
    }
    list_->SortItems(CompareEntryOrder, 0);
}

void CJavaScriptDlg::OnListItemSelected(wxListEvent&) {
    ShowItemDescription();
}

void CJavaScriptDlg::ShowItemDescription() {
    // Finds the first selected row, since the list allows a single selection.
    const long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) {
        description_->Clear();
        return;
    }
    const auto* entry = reinterpret_cast<const ListItem*>(list_->GetItemData(row));
    description_->SetValue(AnsiToWx(entry->description.c_str()));
    selectedEntry_ = entry;
}

void CJavaScriptDlg::OnListDblClk(wxListEvent&) {
    // With scripting disabled, a double-click neither shows nor inserts anything.
    if (enabled_ == 0) {
        return;
    }
    // Refreshes selectedEntry_ from the clicked row before inserting.
    ShowItemDescription();
    if (list_->GetSelectedItemCount() > 0) {
        wxCommandEvent insert;
        OnInsert(insert);
    }
}

// Does nothing until an entry has been selected; snippets are inserted at once, while a sample
// first needs the operator's Yes.
void CJavaScriptDlg::OnInsert(wxCommandEvent&) {
    if (selectedEntry_ == nullptr) {
        return;
    }
    if (selectedEntry_->isSnippet) {
        InsertSnippet(*selectedEntry_);
    } else if (AskProgramQuestion(
                   this,
                   "Load the selected sample application?\nPlease note: All scripts (Global "
                   "Definitions, OnStart, OnData,\nOnStop, OnHotkey, OnTimer) will be overwritten.",
                   wxYES_NO) == wxID_YES) {
        LoadSample(*selectedEntry_);
    }
}

// Relies on currentEditor_, which SelectSection sets when the dialog starts.
void CJavaScriptDlg::InsertSnippet(const ListItem& entry) {
    currentEditor_->ReplaceSelectionText(entry.Code.c_str());
    currentEditor_->SetFocus();
}

// Every section is overwritten with the sample's text for that section, even where the sample's
// text is empty.
void CJavaScriptDlg::LoadSample(const ListItem& entry) {
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        editors_[index]->ReplaceAllText(entry.Script(index).c_str());
    }
    currentEditor_->SetFocus();
}

void CJavaScriptDlg::OnEnableScripting(wxCommandEvent&) {
    // Reads the box itself, so the editors and Insert follow what the operator sees.
    enabled_ = enableBox_->GetValue() ? 1 : 0;
    for (CMRBScintillaCtrl* editor : editors_) {
        editor->Enable(enabled_ != 0);
    }
    insertButton_->Enable(enabled_ != 0);
}

void CJavaScriptDlg::OnClearAll(wxCommandEvent&) {
    // Only the member is set to 1; the check box and the editors' enable states are left as they
    // were.
    enabled_ = 1;
    for (CMRBScintillaCtrl* editor : editors_) {
        editor->SetAllText("");
    }
}

void CJavaScriptDlg::OnSectionButton(wxCommandEvent& event) {
    // The button's id offset from the first section button is the section number.
    SelectSection(event.GetId() - kFirstSectionButtonId);
}

void CJavaScriptDlg::SelectSection(int section) {
    // std::array::at throws std::out_of_range for a section outside the array, rather than showing
    // nothing.
    const auto shown = static_cast<std::size_t>(section);
    currentSection_ = section;
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        editors_[index]->Show(index == shown);
    }
    sectionButtons_.at(shown)->SetValue(true);
    currentEditor_ = editors_.at(shown);
    currentEditor_->SetFocus();
}

void CJavaScriptDlg::OnInitDialog(wxInitDialogEvent& event) {
    // The default initialisation still runs; the preset section, OnData unless SetCurrentSection
    // changed it, is then brought forward.
    event.Skip();
    SelectSection(currentSection_);
}

wxWindow* CJavaScriptDlg::InitialFocus() {
    return enableBox_;
}

void CJavaScriptDlg::OnCharHook(wxKeyEvent& event) {
    // Escape first closes the editor's completion list or call tip, as in the editor alone; only
    // then does it cancel the dialog.
    if (event.GetKeyCode() == WXK_ESCAPE && currentEditor_ != nullptr &&
        (currentEditor_->AutoCompActive() || currentEditor_->CallTipActive())) {
        currentEditor_->AutoCompCancel();
        currentEditor_->CallTipCancel();
        return;
    }
    // Every other key, and Escape with neither popup open, goes on to the dialog's normal
    // handling.
    event.Skip();
}

bool CJavaScriptDlg::IsChanged() const {
    const bool edited = std::any_of(editors_.begin(), editors_.end(),
                                    [](const CMRBScintillaCtrl* editor) { return editor->GetModify(); });
    // A change in the enabled value alone counts as a change, even when no text was edited.
    return edited || enabled_ != scripts_.Enabled;
}

void CJavaScriptDlg::OnOK(wxCommandEvent&) {
    SaveAndClose();
}

void CJavaScriptDlg::SaveAndClose() {
    // Taken from the box, so the value written back is what the box shows, whatever OnClearAll set
    // earlier.
    enabled_ = enableBox_->GetValue() ? 1 : 0;
    std::array<plx::CAStr, settings::kScriptSectionCount> texts;
    for (std::size_t index = 0; index < editors_.size(); ++index) {
        texts[index] = editors_[index]->GetAllText();
    }
    if (enabled_ != 0) {
        for (std::size_t index = 0; index < texts.size(); ++index) {
            int line = 0;
            plx::CAStr error;
            // Sections are checked in order and the first failure stops the save, so at most one
            // error is shown at a time.
            if (CZJSGlobalObject::CheckSyntax(texts[index].c_str(), line, error)) {
                continue;
            }
            plx::CAStr message;
            message.Format("%s, Line %d: %s", kSectionControls[index].name, line, error.c_str());
            SelectSection(static_cast<int>(index));
            currentEditor_->GotoPos(currentEditor_->GetLineEndPosition(std::max(line - 1, 0)));
            wxMessageDialog box(this, AnsiToWx(message.c_str()), "JavaScript", wxOK | wxICON_ERROR);
            box.ShowModal();
            // The dialog stays open and nothing is written back.
            return;
        }
    }
    // The document is marked modified only on a change, but the texts and enabled value are
    // written back either way.
    if (IsChanged()) {
        document_.Modify(true);
    }
    scripts_.Enabled = enabled_;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        scripts_.Section(index) = texts[index];
    }
    EndModal(wxID_OK);
}

void CJavaScriptDlg::OnCancel(wxCommandEvent&) {
    // With nothing changed, Cancel closes without asking.
    if (!IsChanged()) {
        EndModal(wxID_CANCEL);
        return;
    }
    switch (AskProgramQuestion(this, "Your JavaScript changed.\nDo you want to save the changes?",
                               wxYES_NO | wxCANCEL | wxNO_DEFAULT)) {
    case wxID_YES:
        // A syntax error here keeps the dialog open, just as it does for OK.
        SaveAndClose();
        break;
    case wxID_NO:
        EndModal(wxID_CANCEL);
        break;
    // The question's Cancel, or closing it, leaves the dialog open with the edits kept.
    default:
        break;
    }
}
