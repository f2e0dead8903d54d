/*
 * Fills a DialogEntryPoints with lambdas. Each one builds a dialog on the stack, binds it to its
 * part of the document's settings, runs it modally and returns its result. The hot-key dialog
 * reaches the script editor through a small adapter that forwards to the caller's callback. Entry
 * points not assigned here stay empty.
 */
#include "app/shell/ProgramDialogs.h"

#include "app/view/DravikDoc.h"
#include "config_ui/dialogs/AboutDlg.h"
#include "config_ui/dialogs/BlueZSearch.h"
#include "config_ui/dialogs/HotkeyDlg.h"
#include "config_ui/dialogs/InterfaceDialog.h"
#include "config_ui/dialogs/LogFileDialog.h"
#include "config_ui/dialogs/OptionDialog.h"
#include "config_ui/dialogs/PacketsDialog.h"
#include "config_ui/dialogs/ScriptEditorHost.h"
#include "config_ui/dialogs/SimulateDataDlg.h"
#include "config_ui/script_editor/ScriptEditorEntry.h"
#include "config_ui/update/UpdateCheckEntry.h"

namespace {

// The hot-key dialog's way to the script editor: the frame's command, at the section asked for.
class ScriptEditorHost : public IScriptEditorHost {
public:
    explicit ScriptEditorHost(const std::function<void(int)>& open) : open_(open) {}
    void OpenScriptEditorAt(int section) override { open_(section); }

private:
    // This is a reference, not a copy, so the callback must outlive the host. That holds because
    // the host lives only inside the hotKey lambda, while its argument is still in scope.
    const std::function<void(int)>& open_;
};

} // namespace

DialogEntryPoints ProgramDialogs() {
    DialogEntryPoints dialogs;
    dialogs.interfaceSettings = [](wxWindow* parent, CDravikDoc& document) {
        // Declared before the dialog, so it is destroyed after the dialog that uses it.
        CBlueZSearch search;
        CInterfaceDialog dialog(document.Settings().Varnex, document, search, parent);
        return dialog.ShowModal();
    };
    dialogs.dataPackets = [](wxWindow* parent, CDravikDoc& document) {
        CPacketsDialog dialog(document.Settings().Varnex, document, parent);
        return dialog.ShowModal();
    };
    dialogs.logFile = [](wxWindow* parent, CDravikDoc& document) {
        CLogFileDiialog dialog(document.Settings().File, document, parent);
        return dialog.ShowModal();
    };
    dialogs.preferences = [](wxWindow* parent, CDravikDoc& document) {
        COptionDialog dialog(document.Settings(), document, parent);
        return dialog.ShowModal();
    };
    dialogs.scriptEditor = [](wxWindow* parent, CDravikDoc& document, int& section) {
        // The section is passed on by reference to the script editor.
        return RunScriptEditor(parent, document, document.Settings().JavaScript, section);
    };
    dialogs.hotKey = [](wxWindow* parent, CDravikDoc& document,
                        const std::function<void(int)>& openScriptEditorAt) {
        ScriptEditorHost host(openScriptEditorAt);
        CHotkeyDlg dialog(document.Settings().HotKey, document, host, parent);
        return dialog.ShowModal();
    };
    dialogs.testData = [](wxWindow* parent, std::string& text) {
        CSimulateDataDlg dialog(parent);
        // On cancel, the text is left untouched and false is returned; only on OK is the dialog's
        // data copied out.
        if (dialog.ShowModal() != wxID_OK) {
            return false;
        }
        text = dialog.data;
        return true;
    };
    dialogs.about = [](wxWindow* parent) {
        CAboutDlg dialog(parent);
        // The About dialog's result is discarded.
        dialog.ShowModal();
    };
    // Assigned as a plain function rather than wrapped in a lambda.
    dialogs.checkForUpdate = RunUpdateCheck;
    return dialogs;
}
