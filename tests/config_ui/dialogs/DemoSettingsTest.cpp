// The shipped demo document's settings through each configuration dialog, confirmed with a click
// on OK as the operator does it: nothing is refused and nothing of the document changes.
#include "app/document/ConfigurationFile.h"
#include "config_ui/dialogs/HotkeyDlg.h"
#include "config_ui/dialogs/InterfaceDialog.h"
#include "config_ui/dialogs/LogFileDialog.h"
#include "config_ui/dialogs/OptionDialog.h"
#include "config_ui/dialogs/PacketsDialog.h"
#include "config_ui/dialogs/ScriptEditorHost.h"
#include "config_ui/script_editor/JavaScriptDlg.h"
#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/config_ui/dialogs/FakeBluetoothSearch.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/docview.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

using namespace dialog_driver;
using testing_support::ScopedModalAnswers;

namespace {

// A script editor host that fails the test if any dialog asks it to open the editor, which
// pressing OK on unchanged settings must never do.
class NoScriptEditor : public IScriptEditorHost {
public:
    void OpenScriptEditorAt(int) override { ADD_FAILURE() << "the script editor was opened"; }
};

// The document as the program saves it.
std::string Saved(const CDocumentSettings& settings, const std::filesystem::path& path) {
    // Writes the settings with the program's own writer and reads the file back as raw bytes, so
    // two snapshots compare as saved documents; a failed write is recorded as a test failure, but
    // whatever text the file holds is still returned.
    plx::CErrorInfo error;
    EXPECT_EQ(configuration_file::Write(path.c_str(), settings, error), 0);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DemoDocumentDialogs, OkWithoutChangesRefusesNothingAndKeepsEverySetting) {
    using MakeDialog = std::function<std::unique_ptr<wxDialog>(CDocumentSettings&, wxDocument&)>;
    FakeBluetoothSearch search;
    NoScriptEditor noEditor;
    // Each entry pairs the title the dialog must show with a factory for it; the title check
    // catches a factory that builds the wrong dialog.
    const std::pair<const char*, MakeDialog> dialogs[] = {
        {"Interface",
         [&](CDocumentSettings& s, wxDocument& d) {
             return std::make_unique<CInterfaceDialog>(s.Varnex, d, search, nullptr);
         }},
        {"Data Packets",
         [](CDocumentSettings& s, wxDocument& d) {
             return std::make_unique<CPacketsDialog>(s.Varnex, d, nullptr);
         }},
        {"Logfile", [](CDocumentSettings& s,
                       wxDocument& d) { return std::make_unique<CLogFileDiialog>(s.File, d, nullptr); }},
        {"Preferences",
         [](CDocumentSettings& s, wxDocument& d) { return std::make_unique<COptionDialog>(s, d, nullptr); }},
        {"Hotkey",
         [&](CDocumentSettings& s, wxDocument& d) {
             return std::make_unique<CHotkeyDlg>(s.HotKey, d, noEditor, nullptr);
         }},
        {"Script Editor",
         [](CDocumentSettings& s, wxDocument& d) {
             return std::make_unique<CJavaScriptDlg>(nullptr, s.JavaScript, d, DRAVIK_LIBRARY_FILE);
         }},
    };
    // One folder serves every round: before.DKI and after.DKI are overwritten for each dialog.
    const testing_support::ScopedTempDir folder;
    for (const auto& [title, make] : dialogs) {
        // The demo document is read anew each round, so a change left by one dialog cannot carry
        // over into the next.
        CDocumentSettings settings;
        plx::CErrorInfo error;
        ASSERT_EQ(configuration_file::Read(DEMO_DOCUMENT, settings, error),
                  configuration_file::ReadResult::Loaded);
        const std::string before = Saved(settings, folder.Path() / "before.DKI");
        wxDocument document;
        ScopedModalAnswers answers;
        {
            // Scoped so the dialog is destroyed before the checks below run on the settings and
            // the document.
            const std::unique_ptr<wxDialog> dialog = make(settings, document);
            ASSERT_EQ(dialog->GetTitle(), title);
            EXPECT_EQ(RunAndClick(answers, *dialog, wxID_OK), wxID_OK) << title;
        }
        // Any message box shown, such as one refusing a value, appears in this list and fails the
        // comparison.
        EXPECT_EQ(Messages(answers), std::vector<wxString>{}) << title;
        EXPECT_EQ(Saved(settings, folder.Path() / "after.DKI"), before) << title;
        // OK on unchanged values must leave the document's modified flag clear.
        EXPECT_FALSE(document.IsModified()) << title;
    }
}

} // namespace
