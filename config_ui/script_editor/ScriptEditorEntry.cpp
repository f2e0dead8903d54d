/*
 * Runs the script editor dialog modally, seeding the section and reading it back so the caller can
 * reopen at the same place.
 */
#include "config_ui/script_editor/ScriptEditorEntry.h"

#include "config_ui/script_editor/JavaScriptDlg.h"

int RunScriptEditor(wxWindow* parent, wxDocument& document, CJavaScriptSettings& scripts, int& section) {
    CJavaScriptDlg dialog(parent, scripts, document);
    dialog.SetCurrentSection(section);
    const int result = dialog.ShowModal();
    section = dialog.GetCurrentSection();
    return result;
}
