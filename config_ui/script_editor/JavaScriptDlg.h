#pragma once

#include "app/document/DefaultSample.h"
#include "app/document/ScriptSections.h"
#include "config_ui/script_editor/ScriptLibrary.h"
#include "controls/ResizingDialog.h"

#include <wx/treebase.h>

#include <array>

class CJavaScriptSettings;
class CButtonST;
class CMRBScintillaCtrl;
class MRBListCtrl;
struct ListItem;
class wxCheckBox;
class wxDocument;
class wxListEvent;
class wxRadioButton;
class wxTextCtrl;
class wxTreeCtrl;
class wxTreeEvent;

// The "Script Editor" dialog: the switch that enables scripting and the six script sections of a
// document, each in its own editor, with a browser over the snippet and sample library above
// them. OK checks every section's syntax before anything is written back; Cancel asks before it
// drops a change.
class CJavaScriptDlg : public CResizingDialog {
public:
    // Loads the library, telling the operator when it cannot be read; the dialog works without.
    CJavaScriptDlg(wxWindow* parent, CJavaScriptSettings& scripts, wxDocument& document,
                   const char* libraryFile = settings::kSampleLibraryFile);

    // The section shown: preset before the dialog runs, read after it closed.
    int GetCurrentSection() const { return currentSection_; }
    void SetCurrentSection(int section) { currentSection_ = section; }

    CMRBScintillaCtrl& Editor(int section) { return *editors_.at(static_cast<std::size_t>(section)); }

protected:
    // The switch that enables scripting, whichever control comes first.
    wxWindow* InitialFocus() override;

private:
    void CreateControls();
    // Shows the section's editor alone, ticks its button and gives it the focus.
    void SelectSection(int section);
    void LoadEditors();
    void FillTree();
    void InsertTreePath(const wxTreeItemId& parent, const plx::CAStr& path, const CategoryItem* data,
                        int image);
    void FillItemList(const CategoryItem& category);
    void ShowItemDescription();
    void InsertSnippet(const ListItem& entry);
    void LoadSample(const ListItem& entry);
    // Whether an editor or the enabled value differs from the document.
    bool IsChanged() const;
    // Checks, writes the document and ends the dialog; stays open on a syntax error.
    void SaveAndClose();

    void OnInitDialog(wxInitDialogEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnInsert(wxCommandEvent& event);
    void OnEnableScripting(wxCommandEvent& event);
    void OnClearAll(wxCommandEvent& event);
    void OnSectionButton(wxCommandEvent& event);
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnListItemSelected(wxListEvent& event);
    void OnListDblClk(wxListEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    CJavaScriptSettings& scripts_;
    wxDocument& document_;
    int enabled_ = 0;
    int currentSection_ = 2;
    CScriptLibrary library_;
    wxCheckBox* enableBox_ = nullptr;
    wxTreeCtrl* tree_ = nullptr;
    MRBListCtrl* list_ = nullptr;
    const ListItem* selectedEntry_ = nullptr;
    wxTextCtrl* description_ = nullptr;
    CButtonST* insertButton_ = nullptr;
    std::array<wxRadioButton*, settings::kScriptSectionCount> sectionButtons_{};
    CMRBScintillaCtrl* currentEditor_ = nullptr;
    std::array<CMRBScintillaCtrl*, settings::kScriptSectionCount> editors_{};
};
