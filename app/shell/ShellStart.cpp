#include "app/shell/ShellStart.h"

#include "app/shell/DVDocManager.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MessageOnStderr.h"
#include "app/view/DravikDoc.h"
#include "app/view/DravikView.h"
#include "platform/sync/HostEnding.h"

#include <wx/app.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <cstdio>

namespace shell_start {

namespace {

// While the document named on the command line opens, the message that says why it cannot be opened
// goes to stderr as well, as the box shows: a start from a terminal, or from a script with nobody at
// the screen, learns the file and the reason before anyone answers the box. Once the program is
// ending, its own dialogs' hook tells the boxes instead.
class CStartMessagesTold final : public wxModalDialogHook {
public:
    CStartMessagesTold() { Register(); }
    ~CStartMessagesTold() override { Unregister(); }
    CStartMessagesTold(const CStartMessagesTold&) = delete;
    CStartMessagesTold& operator=(const CStartMessagesTold&) = delete;

protected:
    int Enter(wxDialog* dialog) override {
        if (const auto* box = dynamic_cast<const wxMessageDialogBase*>(dialog);
            box != nullptr && !platform::IsHostEnding()) {
            TellOnStderr(*box);
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

bool OpenDocument(wxDocManager& manager, const std::string& document) {
    if (document.empty()) {
        return manager.CreateDocument(wxString(), wxDOC_NEW) != nullptr;
    }
    const CStartMessagesTold told;
    if (manager.CreateDocument(wxString::FromUTF8(document), wxDOC_SILENT) != nullptr) {
        return true;
    }
    // The document's open has shown the one message of the failure, with the file and the reason;
    // a start from a terminal or a script also finds the file named here.
    std::fprintf(stderr, "dravik: the configuration file \"%s\" could not be opened\n", document.c_str());
    return false;
}

} // namespace

CMainFrame* Start(const std::string& document) {
    auto* manager = new CDVDocManager;
    manager->Initialize();
    manager->LoadRecentFiles();
    new wxDocTemplate(manager, "Dravik Files (*.DKI)", "*.DKI;*.dki", "", "DKI", "Dravik.Document",
                      "Dravik View", CLASSINFO(CDravikDoc), CLASSINFO(CDravikView), wxTEMPLATE_VISIBLE);

    auto* frame = new CMainFrame(manager);
    wxTheApp->SetTopWindow(frame);
    if (!frame->CreateBars()) {
        std::fprintf(stderr, "dravik: the main window's tool bar or status bar could not be created\n");
        frame->Destroy();
        return nullptr;
    }
    manager->RefreshRecentFileMenu();
    if (!OpenDocument(*manager, document)) {
        frame->Destroy();
        return nullptr;
    }
    frame->PrepareView(true);
    if (frame->Document()->Settings().Common.StartMinimized != 0) {
        frame->MinimizeMainWindow();
    } else {
        frame->Show();
    }
    return frame;
}

void End() {
    if (auto* manager = dynamic_cast<CDVDocManager*>(wxDocManager::GetDocumentManager())) {
        manager->SaveRecentFiles();
        delete manager;
    }
}

} // namespace shell_start
