// The File menu's recent files, chosen as the user chooses them: Alt+F opens the menu for real and
// the entry's number picks it; what the entries say is read back from the menu bar.
#include "app/CommandIds.h"
#include "app/shell/DVDocManager.h"
#include "app/shell/ShellStart.h"
#include "app/view/DravikDoc.h"
#include "platform/registry/Registry.h"
#include "tests/app/shell/ProgramShellTest.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace testing_support;
using namespace command_ids;

namespace {

namespace fs = std::filesystem;

class RecentFileMenuTest : public ProgramShellTest {
protected:
    void SetUp() override {
        ProgramShellTest::SetUp();
        // Each test starts with no recent files, as at the program's first start.
        platform::Registry().DeleteTree("Software\\Calvaro\\Dravik\\2.0\\Recent File List");
        if (!HasFatalFailure()) {
            Start("");
        }
    }

    // Ends the shell as the program's exit does and starts it again with no document.
    void RestartWithoutDocument() {
        frame_->CloseWithoutQuestions();
        ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
        shell_start::End();
        Start("");
    }

    // The recent-file entries of the File menu as the user reads them, top to bottom.
    std::vector<std::string> RecentEntries() {
        std::vector<std::string> entries;
        for (const wxMenuItem* item : frame_->GetMenuBar()->GetMenu(0)->GetMenuItems()) {
            if (item->GetId() >= ID_FILE_MRU_FILE1 &&
                item->GetId() < ID_FILE_MRU_FILE1 + static_cast<int>(CDVDocManager::kRecentFiles)) {
                entries.push_back(item->GetItemLabelText().utf8_string());
            }
        }
        return entries;
    }

    // Opens the File menu with Alt+F and picks the recent-file entry of that number (1 to 4).
    void ChooseRecentEntry(int number) {
        ASSERT_TRUE(YieldUntil([] { return !IsPopupMenuShown(); }));
        frame_->Raise();
        ASSERT_TRUE(YieldUntil([&] { return frame_->IsActive(); }));
        wxUIActionSimulator input;
        input.Char('f', wxMOD_ALT);
        ASSERT_TRUE(YieldUntil([] { return IsPopupMenuShown(); }));
        input.Char('0' + number);
    }

    CDravikDoc& Document() { return *frame_->Document(); }
};

wxString Name(const fs::path& file) {
    return wxString::FromUTF8(file.string());
}

std::string Entry(int number, const fs::path& file) {
    return std::to_string(number) + " " + file.string();
}

// A file deleted since it was opened: its entry says so once and leaves the menu at once, and
// every entry left (one of them in a folder whose name holds the menu's mnemonic sign) opens the
// very file it names.
TEST_F(RecentFileMenuTest, AMissingFileLeavesTheMenuAtOnceAndEveryEntryOpensTheFileItNames) {
    fs::create_directory(folder_.Path() / "R&D");
    // Each file has a packet size of its own, to tell which one was loaded.
    const fs::path first =
        WriteDocument("first.DKI", [](CDocumentSettings& s) { s.Varnex.NoOfBytes = 1001; });
    const fs::path second =
        WriteDocument("R&D/second.DKI", [](CDocumentSettings& s) { s.Varnex.NoOfBytes = 1002; });
    const fs::path third =
        WriteDocument("third.DKI", [](CDocumentSettings& s) { s.Varnex.NoOfBytes = 1003; });
    const std::map<wxString, int> packetSizes = {{Name(first), 1001}, {Name(second), 1002}};
    {
        ScopedModalAnswers answers;
        for (const fs::path& file : {first, second, third}) {
            answers.AnswerFile(Name(file));
            Command(ID_FILE_OPEN);
        }
    }
    fs::remove(third);
    RestartWithoutDocument();
    ASSERT_EQ(RecentEntries(),
              (std::vector<std::string>{Entry(1, third), Entry(2, second), Entry(3, first)}));

    ScopedModalAnswers answers;
    answers.Answer(wxID_OK);
    ChooseRecentEntry(1);
    ASSERT_TRUE(YieldUntil([&] { return answers.Shown().size() == 1; }));
    EXPECT_EQ(answers.Shown()[0].message, "The configuration file \"" + Name(third) + "\" no longer exists.");
    EXPECT_EQ(RecentEntries(), (std::vector<std::string>{Entry(1, second), Entry(2, first)}));
    EXPECT_EQ(Document().GetFilename(), "");

    // The first entry, then the second: each opens a file other than the one loaded.
    for (int number = 1; number <= 2; ++number) {
        const std::string entry = RecentEntries().at(static_cast<size_t>(number - 1));
        const wxString named = wxString::FromUTF8(entry.substr(entry.find(' ') + 1));
        SCOPED_TRACE(named);
        ChooseRecentEntry(number);
        ASSERT_TRUE(YieldUntil([&] { return Document().GetFilename() == named; }))
            << "opened: " << Document().GetFilename();
        EXPECT_EQ(Document().Settings().Varnex.NoOfBytes, packetSizes.at(named));
    }
    EXPECT_EQ(answers.Shown().size(), 1u);
}

} // namespace
