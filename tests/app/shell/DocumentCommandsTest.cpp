// The document commands through the program's own frame and document manager, started by the
// program's start-up function in this process; dialogs answered and recorded by the hook.
#include "app/CommandIds.h"
#include "app/dialogs/PasswordDlg.h"
#include "app/document/ConfigurationFile.h"
#include "app/shell/MainFrame.h"
#include "app/shell/MainMenu.h"
#include "app/shell/ProgramDialogs.h"
#include "app/shell/ShellStart.h"
#include "app/view/DravikDoc.h"
#include "app/view/DravikForm.h"
#include "app/view/DravikView.h"
#include "app/view/ProtocolList.h"
#include "config_ui/dialogs/OptionDialog.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/MainContextSource.h"
#include "platform/registry/Registry.h"
#include "tests/app/shell/ProgramShellTest.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TrayHost.h"

#include "platform/x11/ErrorTrap.h"
#include "platform/x11/WindowActivation.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

// After gtest and wx: X11's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "tests/support/X11WindowTree.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace testing_support;
using namespace command_ids;
using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Once a modal dialog of the type shows for real (other dialogs may come first), lets `fill` set
// its controls and presses its OK button.
template <typename Dialog>
class ModalDialogDriver {
public:
    ModalDialogDriver(ScopedModalAnswers& answers, std::function<void(Dialog&)> fill) {
        answers.ShowNext();
        timer_.Bind(wxEVT_TIMER, [this, fill = std::move(fill)](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<Dialog*>(window);
                if (dialog == nullptr || !dialog->IsModal()) {
                    continue;
                }
                timer_.Stop();
                fill(*dialog);
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog->FindWindow(wxID_OK));
                dialog->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
                return;
            }
        });
        timer_.Start(50);
    }

private:
    wxTimer timer_;
};

// Fills the password prompt and confirms it.
class PasswordPromptDriver : public ModalDialogDriver<CPasswordDlg> {
public:
    PasswordPromptDriver(ScopedModalAnswers& answers, const char* password, const char* confirmation,
                         bool lockInterface)
        : ModalDialogDriver(answers, [=](CPasswordDlg& prompt) {
              dynamic_cast<wxTextCtrl*>(prompt.FindWindow(CPasswordDlg::IDC_PASSWORD))->ChangeValue(password);
              dynamic_cast<wxTextCtrl*>(prompt.FindWindow(CPasswordDlg::IDC_CONFIRMATION))
                  ->ChangeValue(confirmation);
              auto* lock = dynamic_cast<wxCheckBox*>(prompt.FindWindow(CPasswordDlg::IDC_LOCK_INTERFACE));
              if (lock->IsEnabled()) {
                  lock->SetValue(lockInterface);
              }
          }) {}
};

class DocumentCommandsTest : public ProgramShellTest {
protected:
    void SetUp() override {
        ProgramShellTest::SetUp();
        if (!HasFatalFailure()) {
            Start("");
        }
    }

    // Ends the shell as the program's exit does and starts it again on `document`, as the command
    // line, a file association or scripts/run-dravik start it.
    void Restart(const std::string& document) {
        frame_->CloseWithoutQuestions();
        ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
        shell_start::End();
        Start(document);
    }

    bool MenuEnabled(int id) {
        frame_->GetMenuBar()->UpdateMenus();
        return frame_->GetMenuBar()->IsEnabled(id);
    }

    bool MenuChecked(int id) {
        frame_->GetMenuBar()->UpdateMenus();
        return frame_->GetMenuBar()->IsChecked(id);
    }

    // The window's title once the frame has settled it (it follows the document at idle time).
    wxString Title() {
        YieldUntil([&] { return frame_->GetTitle().EndsWith(" - Calvaro Dravik"); }, 2s);
        return frame_->GetTitle();
    }

    CDravikDoc& Document() { return *frame_->Document(); }

    // Whether the window has the X server's keyboard, as the user sees it has, once the window
    // manager has handed it over. After a dialog it does so in its own time, on a busy machine late;
    // until then the keyboard is nowhere, and the server drops a key pressed meanwhile: it reaches
    // no window, nor a client that grabbed it.
    bool WaitUntilTheWindowHasTheKeyboard() {
        return YieldUntil([&] { return frame_->IsActive(); });
    }

    // Types `key` into the window once the window has the keyboard, as the user types into a window
    // that shows it has it.
    void TypeIntoWindow(int key, int modifiers) {
        frame_->Raise();
        frame_->SetFocus();
        EXPECT_TRUE(WaitUntilTheWindowHasTheKeyboard()) << "the window never got the keyboard";
        wxUIActionSimulator().Char(key, modifiers);
    }
};

TEST_F(DocumentCommandsTest, OpenLoadsAValidFileAndRefusesTamperedOrUnparseableOnesKeepingTheDocument) {
    const fs::path valid =
        WriteDocument("valid.DKI", [](CDocumentSettings& s) { s.Varnex.NoOfBytes = 1234; });
    const fs::path tampered =
        WriteDocument("tampered.DKI", [](CDocumentSettings& s) { s.Common.Password = "abcd"; });
    {
        std::string text = ReadBytes(tampered);
        const size_t at = text.find("NoOfBytes=\"45000\"");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 17, "NoOfBytes=\"45001\"");
        std::ofstream(tampered, std::ios::binary) << text;
    }
    const fs::path unparseable = folder_.Path() / "broken.DKI";
    std::ofstream(unparseable) << "<root><Configuration>";

    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(valid.string()));
    // Ctrl+O as the user presses it.
    TypeIntoWindow('O', wxMOD_CONTROL);
    ASSERT_TRUE(YieldUntil([&] { return Document().Settings().Varnex.NoOfBytes == 1234; }));
    EXPECT_EQ(Title(), "valid.DKI - Calvaro Dravik");

    answers.AnswerFile(wxString::FromUTF8(tampered.string()));
    answers.Answer(wxID_OK);
    Command(ID_FILE_OPEN);
    answers.AnswerFile(wxString::FromUTF8(unparseable.string()));
    answers.Answer(wxID_OK);
    Command(ID_FILE_OPEN);

    ASSERT_EQ(answers.Shown().size(), 5u);
    EXPECT_EQ(answers.Shown()[2].message,
              "Invalid configuration file detected.\nConfiguration will not be loaded.");
    EXPECT_NE(answers.Shown()[4].message.find(wxString::FromUTF8(unparseable.string())), wxString::npos);
    EXPECT_EQ(Document().Settings().Varnex.NoOfBytes, 1234);
    EXPECT_FALSE(Document().Settings().IsProtected());
    EXPECT_EQ(Title(), "valid.DKI - Calvaro Dravik");
    EXPECT_EQ(Document().GetFilename(), wxString::FromUTF8(valid.string()));
}

// A file that declares an entity is refused at once with the reason, and a value the file format
// cannot hold (a control character, as a paste into the Host field lets in) refuses the save,
// naming its field, and keeps the file that was there.
TEST_F(DocumentCommandsTest, HostileFilesAreRefusedAndASaveThatCouldNotBeReadBackKeepsTheFile) {
    const fs::path kept = WriteDocument("kept.DKI", [](CDocumentSettings& s) { s.Varnex.NoOfBytes = 1234; });
    const fs::path hostile = folder_.Path() / "entity.DKI";
    std::ofstream(hostile) << "<!DOCTYPE root [<!ENTITY e \"" << std::string(100000, 'A')
                           << "\">]><root><Configuration><Varnex Host=\"&e;&e;&e;\"/></Configuration></root>";
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(kept.string()));
    Command(ID_FILE_OPEN);
    answers.AnswerFile(wxString::FromUTF8(hostile.string()));
    answers.Answer(wxID_OK);
    TypeIntoWindow('O', wxMOD_CONTROL);
    ASSERT_TRUE(YieldUntil([&] { return answers.Shown().size() == 3; }));
    EXPECT_EQ(answers.Shown()[2].message, "The configuration file \"" + wxString::FromUTF8(hostile.string()) +
                                              "\" could not be read:\nentity declarations are not allowed");
    EXPECT_EQ(Title(), "kept.DKI - Calvaro Dravik");

    const std::string before = ReadBytes(kept);
    Document().Settings().Varnex.SetHost("local\x01host");
    Document().Modify(true);
    answers.AnswerFile(wxString::FromUTF8(kept.string()));
    answers.Answer(wxID_YES);
    answers.Answer(wxID_OK);
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(answers.Shown().size(), 6u);
    EXPECT_EQ(
        answers.Shown()[5].message,
        "The configuration could not be saved to \"" + wxString::FromUTF8(kept.string()) +
            "\":\nThe value of \"Host\" in \"Varnex\" holds the character U+0001, which an XML document "
            "cannot store, not even as a character reference.");
    EXPECT_EQ(ReadBytes(kept), before);
    EXPECT_TRUE(Document().IsModified());
    for (const auto& entry : fs::directory_iterator(folder_.Path())) {
        EXPECT_NE(entry.path().filename().string().rfind("kept.DKI.", 0), 0u) << entry.path();
    }
}

TEST_F(DocumentCommandsTest, OpenWhileRunningAsksFirstAndCancelKeepsTheRun) {
    const fs::path running =
        WriteDocument("running.DKI", [](CDocumentSettings& s) { s.Common.AutoStart = 1; });
    const fs::path other = WriteDocument("other.DKI");
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(running.string()));
    Command(ID_FILE_OPEN);
    auto* view = dynamic_cast<CDravikView*>(Document().GetFirstView());
    ASSERT_TRUE(YieldUntil([&] { return view->IsRunning(); }));

    answers.AnswerFile(wxString::FromUTF8(other.string()));
    answers.Answer(wxID_CANCEL);
    Command(ID_FILE_OPEN);
    EXPECT_TRUE(view->IsRunning());
    EXPECT_EQ(Title(), "running.DKI - Calvaro Dravik");
    EXPECT_EQ(answers.Shown().back().message, "The current connection will be closed.\nContinue?");

    answers.AnswerFile(wxString::FromUTF8(other.string()));
    answers.Answer(wxID_OK);
    Command(ID_FILE_OPEN);
    EXPECT_FALSE(view->IsRunning());
    EXPECT_EQ(Title(), "other.DKI - Calvaro Dravik");
    EXPECT_EQ(answers.PendingAnswers(), 0u);
}

TEST_F(DocumentCommandsTest, SaveAsProposesTheTitleAndPasswordProtectionLocksTheFileAndTheMenus) {
    const fs::path first = folder_.Path() / "first.DKI";
    const fs::path locked = folder_.Path() / "locked.DKI";
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(first.string()));
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].proposedName, "Dravik.DKI");
    EXPECT_TRUE(fs::exists(first));
    EXPECT_EQ(Title(), "first.DKI - Calvaro Dravik");
    EXPECT_TRUE(MenuEnabled(ID_FILE_SAVE_PASSWORD_PROTECTED));
    EXPECT_FALSE(MenuEnabled(ID_FILE_UNLOCK));

    // Cancel in the prompt of a protected save over an existing file leaves that file as it was.
    const std::string before = ReadBytes(first);
    answers.AnswerFile(wxString::FromUTF8(first.string()));
    answers.Answer(wxID_YES);
    answers.Answer(wxID_CANCEL);
    Command(ID_FILE_SAVE_PASSWORD_PROTECTED);
    EXPECT_EQ(answers.Shown()[2].message, "first.DKI already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadBytes(first), before);
    EXPECT_FALSE(Document().Settings().IsProtected());

    // The protection applied to that one command: Save (Ctrl+S) asks nothing.
    const size_t shown = answers.Shown().size();
    Document().Modify(true);
    TypeIntoWindow('S', wxMOD_CONTROL);
    ASSERT_TRUE(YieldUntil([&] { return !Document().IsModified(); }));
    EXPECT_EQ(answers.Shown().size(), shown);

    answers.AnswerFile(wxString::FromUTF8(locked.string()));
    const PasswordPromptDriver prompt(answers, "abcd", "abcd", true);
    Command(ID_FILE_SAVE_PASSWORD_PROTECTED);
    CDocumentSettings written;
    plx::CErrorInfo error;
    ASSERT_EQ(configuration_file::Read(locked.c_str(), written, error),
              configuration_file::ReadResult::Loaded);
    EXPECT_STREQ(written.Common.Password.c_str(), "abcd");
    EXPECT_EQ(written.Common.LockInterfaceSettings, 1);
    EXPECT_EQ(written.Common.LockPreferences, 0);
    EXPECT_EQ(Title(), "locked.DKI - Calvaro Dravik");
    EXPECT_FALSE(MenuEnabled(ID_FILE_SAVE_PASSWORD_PROTECTED));
    EXPECT_TRUE(MenuEnabled(ID_FILE_UNLOCK));
    EXPECT_FALSE(MenuEnabled(ID_CONFIGURATION_DATA_PACKETS));
}

TEST_F(DocumentCommandsTest, UnlockComparesExactlyAndLeavesTheFileProtected) {
    const fs::path locked = WriteDocument("locked.DKI", [](CDocumentSettings& s) {
        s.Common.Password = "abcd";
        s.Common.LockPreferences = 1;
    });
    const std::string onDisk = ReadBytes(locked);
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(locked.string()));
    Command(ID_FILE_OPEN);
    ASSERT_TRUE(Document().Settings().IsProtected());

    {
        const PasswordPromptDriver prompt(answers, "ABCD", "", false);
        answers.Answer(wxID_OK);
        Command(ID_FILE_UNLOCK);
    }
    EXPECT_EQ(answers.Shown().back().message, "Wrong password!");
    EXPECT_TRUE(Document().Settings().IsProtected());

    {
        const PasswordPromptDriver prompt(answers, "abcd", "", false);
        Command(ID_FILE_UNLOCK);
    }
    EXPECT_FALSE(Document().Settings().IsProtected());
    EXPECT_TRUE(MenuEnabled(ID_FILE_SAVE_PASSWORD_PROTECTED));
    EXPECT_FALSE(MenuEnabled(ID_FILE_UNLOCK));
    EXPECT_FALSE(Document().IsModified());

    // Closing asks nothing (TearDown's close would fail on a dialog); the file stays protected.
    frame_->Close();
    ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
    shell_start::End();
    EXPECT_EQ(ReadBytes(locked), onDisk);
    EXPECT_EQ(platform::Registry().GetString("Software\\Calvaro\\Dravik\\2.0\\Recent File List", "File1"),
              locked.string());
    Start(locked.string());
    EXPECT_TRUE(Document().Settings().IsProtected());
}

TEST_F(DocumentCommandsTest, TheSaveQuestionAtCloseCancelKeepsTheWindowNoCloses) {
    Document().Modify(true);
    ScopedModalAnswers answers;
    answers.Answer(wxID_CANCEL);
    frame_->Close();
    YieldFor(100ms);
    ASSERT_TRUE(frame_);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].message,
              "The configuration parameters changed.\nDo you want to save the configuration?");

    answers.Answer(wxID_NO);
    frame_->Close();
    EXPECT_TRUE(YieldUntil([&] { return !frame_; }));
}

CDocumentSettings Stored(const fs::path& path) {
    CDocumentSettings settings;
    plx::CErrorInfo error;
    configuration_file::Read(path.c_str(), settings, error);
    return settings;
}

TEST_F(DocumentCommandsTest, ADocumentReadFromAFileSavesBackThereHoweverItWasOpened) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "opened at the start" : "opened by the Open command");
        const fs::path path = WriteDocument(atStart ? "start.DKI" : "opened.DKI",
                                            [](CDocumentSettings& s) { s.Common.Password = "abcd"; });
        ScopedModalAnswers answers;
        if (atStart) {
            Restart(path.string());
        } else {
            answers.AnswerFile(wxString::FromUTF8(path.string()));
            Command(ID_FILE_OPEN);
        }
        {
            const PasswordPromptDriver prompt(answers, "abcd", "", false);
            Command(ID_FILE_UNLOCK);
        }
        ASSERT_FALSE(Document().Settings().IsProtected());
        ASSERT_FALSE(Document().IsModified());

        // The unlocked document is unmodified, yet Save (Ctrl+S) writes it, unprotected, in place.
        EXPECT_TRUE(MenuEnabled(ID_FILE_SAVE));
        const size_t shown = answers.Shown().size();
        TypeIntoWindow('S', wxMOD_CONTROL);
        EXPECT_TRUE(YieldUntil([&] { return !Stored(path).IsProtected(); }));
        EXPECT_EQ(answers.Shown().size(), shown);

        // Yes to the save question at close writes the same file without a file dialog.
        Document().Settings().Varnex.NoOfBytes = 4321;
        Document().Modify(true);
        answers.Answer(wxID_YES);
        frame_->Close();
        ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
        ASSERT_EQ(answers.Shown().size(), shown + 1);
        EXPECT_EQ(answers.Shown().back().message,
                  "The configuration parameters changed.\nDo you want to save the configuration?");
        EXPECT_EQ(Stored(path).Varnex.NoOfBytes, 4321);
        shell_start::End();
        Start("");
    }
}

TEST_F(DocumentCommandsTest, AFileThatCannotBeReadIsNamedWithTheReason) {
    const auto unreadable = [](const fs::path& path, const char* reason) {
        return wxString::Format("The configuration file \"%s\" could not be read:\n%s",
                                wxString::FromUTF8(path.string()), reason);
    };
    const struct {
        const char* name;
        const char* content;
        const char* reason;
    } cases[] = {
        // The parser's own reports.
        {"empty.DKI", "", "Document is empty"},
        {"text.DKI", "not a configuration", "Start tag expected, '<' not found"},
        {"other.DKI", "<root><Other/></root>", "The file holds no configuration."},
    };
    for (const auto& c : cases) {
        const fs::path path = folder_.Path() / c.name;
        std::ofstream(path) << c.content;
        ScopedModalAnswers answers;
        answers.AnswerFile(wxString::FromUTF8(path.string()));
        answers.Answer(wxID_OK);
        Command(ID_FILE_OPEN);
        ASSERT_EQ(answers.Shown().size(), 2u) << c.name;
        EXPECT_EQ(answers.Shown()[1].message.utf8_string(), unreadable(path, c.reason).utf8_string());
        EXPECT_EQ(Title(), "Dravik - Calvaro Dravik") << c.name;
    }

    // A file that does not exist can only be named at the start (the file dialog refuses it): in the
    // one message of the failed start.
    frame_->CloseWithoutQuestions();
    ASSERT_TRUE(YieldUntil([&] { return !frame_; }));
    shell_start::End();
    const fs::path missing = folder_.Path() / "missing.DKI";
    ScopedModalAnswers answers;
    answers.Answer(wxID_OK);
    EXPECT_EQ(shell_start::Start(missing.string()), nullptr);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].message.utf8_string(),
              unreadable(missing, "The system cannot find the file specified.").utf8_string());
    shell_start::End();
    Start("");
}

TEST_F(DocumentCommandsTest, PreferencesPassTheConnectorTraceLevelToTheRunningConnector) {
    frame_->Dialogs() = ProgramDialogs();
    const fs::path document = WriteDocument("trace.DKI", [](CDocumentSettings& s) {
        s.Common.AutoStart = 1;
        s.Varnex.TraceLevel = 0;
    });
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(document.string()));
    Command(ID_FILE_OPEN);
    auto* view = dynamic_cast<CDravikView*>(Document().GetFirstView());
    ASSERT_TRUE(YieldUntil([&] { return view->IsRunning(); }));

    // The connector's trace log tells the level it was given.
    const fs::path log = fs::path(std::getenv("TMPDIR")) / "Varnex.log";
    const struct {
        bool ticked;
        const char* banner;
    } cases[] = {{true, "Start debugging in level 5"}, {false, "Stop Debugging"}};
    for (const auto& c : cases) {
        const size_t before = ReadBytes(log).size();
        const ModalDialogDriver<COptionDialog> preferences(answers, [&](COptionDialog& dialog) {
            // "Enable tracing for data interface (--> file 'Varnex.log')".
            dynamic_cast<wxCheckBox*>(dialog.FindWindow(1085))->SetValue(c.ticked);
        });
        TypeIntoWindow('P', wxMOD_CONTROL);
        ASSERT_TRUE(YieldUntil([&] { return Document().Settings().Varnex.TraceLevel == (c.ticked ? 5 : 0); }))
            << c.banner;
        EXPECT_TRUE(YieldUntil([&] {
            return ReadBytes(log).substr(before).find(c.banner) != std::string::npos;
        })) << c.banner;
        EXPECT_TRUE(view->IsRunning());
    }
}

// Another X client: one holding keys of its own, or a task bar minimising a window.
class OtherClient {
public:
    OtherClient() : display_(XOpenDisplay(nullptr)) {}
    ~OtherClient() { XCloseDisplay(display_); }
    // Asks the window manager to minimise the window of this title.
    bool Minimize(const wxString& title) {
        const Window window = FindWindowNamed(display_, DefaultRootWindow(display_), title.ToStdString());
        if (window != 0) {
            platform::x11::MinimizeWindow(display_, window);
        }
        return window != 0;
    }
    bool Grab(KeySym key) {
        platform::x11::ErrorTrap trap(display_);
        XGrabKey(display_, XKeysymToKeycode(display_, key), 0, DefaultRootWindow(display_), False,
                 GrabModeAsync, GrabModeAsync);
        return !trap.HadError();
    }
    void Press(KeySym key) {
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), True, CurrentTime);
        XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

fs::path HotKeyDocument(const ScopedTempDir& folder, bool systemTray = false) {
    CDocumentSettings settings;
    plx::CErrorInfo error;
    configuration_file::Read(DEMO_DOCUMENT, settings, error);
    settings.Common.AutoStart = 0;
    settings.Common.SystemTray = systemTray ? 1 : 0;
    settings.HotKey.Enabled = 1;
    settings.HotKey.VKey = 0x78; // F9
    settings.HotKey.KeyModifierFlags = 0;
    const fs::path path = folder.Path() / "hotkey.DKI";
    configuration_file::Write(path.c_str(), settings, error);
    return path;
}

TEST_F(DocumentCommandsTest, RecentFilesStandBeforeExitAndHelpNamesTheMissingDocumentation) {
    const fs::path document = WriteDocument("recent.DKI");
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(document.string()));
    Command(ID_FILE_OPEN);
    wxMenu* file = frame_->GetMenuBar()->GetMenu(0);
    int recent = -1;
    int exit = -1;
    for (size_t i = 0; i < file->GetMenuItemCount(); ++i) {
        const int id = file->FindItemByPosition(i)->GetId();
        recent = id == ID_FILE_MRU_FILE1 ? static_cast<int>(i) : recent;
        exit = id == ID_APP_EXIT ? static_cast<int>(i) : exit;
    }
    EXPECT_GE(recent, 0);
    EXPECT_LT(recent, exit);

    answers.Answer(wxID_OK);
    Command(ID_HELP_DOCUMENTATION);
    ASSERT_EQ(answers.Shown().size(), 2u);
    EXPECT_NE(answers.Shown()[1].message.find("Dravik Documentation EN.pdf"), wxString::npos);
}

TEST_F(DocumentCommandsTest, TheFormsExitButtonClosesTheWindow) {
    wxWindow* exit = frame_->FindWindow(IDC_EXIT);
    ASSERT_NE(exit, nullptr);
    wxUIActionSimulator input;
    input.MouseMove(exit->GetScreenRect().GetPosition() + exit->GetSize() / 2);
    input.MouseClick();
    EXPECT_TRUE(YieldUntil([&] { return !frame_; }));
}

TEST_F(DocumentCommandsTest, TheFormsTestDataButtonRunsTheTestDataDialog) {
    int asked = 0;
    frame_->Dialogs().testData = [&](wxWindow* parent, std::string& text) {
        ++asked;
        EXPECT_EQ(parent, frame_.get());
        text = "typed";
        return true;
    };
    wxWindow* button = frame_->FindWindow(IDC_TEST_DATA);
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, IDC_TEST_DATA);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, 1);
}

TEST_F(DocumentCommandsTest, ANameTypedWithoutExtensionGetsDkiAndItsOwnOverwriteQuestion) {
    const fs::path existing = WriteDocument("typed.DKI");
    const std::string before = ReadBytes(existing);
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8((folder_.Path() / "typed").string()));
    answers.Answer(wxID_NO);
    Command(ID_FILE_SAVE_AS);
    ASSERT_EQ(answers.Shown().size(), 2u);
    EXPECT_EQ(answers.Shown()[1].message, "typed.DKI already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadBytes(existing), before);
    EXPECT_FALSE(fs::exists(folder_.Path() / "typed"));

    answers.AnswerFile(wxString::FromUTF8((folder_.Path() / "fresh").string()));
    Command(ID_FILE_SAVE_AS);
    EXPECT_TRUE(fs::exists(folder_.Path() / "fresh.DKI"));
    EXPECT_EQ(Title(), "fresh.DKI - Calvaro Dravik");
}

TEST_F(DocumentCommandsTest, MinimisedToATrayTheMenuGetsCloseAndARestoreTakesBoth) {
    TrayHost host;
    const fs::path document =
        WriteDocument("tray.DKI", [](CDocumentSettings& s) { s.Common.SystemTray = 1; });
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(document.string()));
    Command(ID_FILE_OPEN);
    wxMenuBar& bar = *frame_->GetMenuBar();
    wxMenu& communication = *bar.GetMenu(static_cast<size_t>(bar.FindMenu("&Communication")));
    EXPECT_EQ(main_menu::FindMenuItem(communication, "E&xit Dravik"), -1);

    frame_->MinimizeMainWindow();
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsTrayShown() && !frame_->IsShown(); }));
    EXPECT_EQ(main_menu::FindMenuItem(communication, "&Close"),
              main_menu::FindMenuItem(communication, "&Restart") + 1);
    ASSERT_TRUE(YieldUntil([&] { return !host.IconScreenRect().IsEmpty(); }));

    // A click on the icon brings the window back without icon and item.
    const wxRect icon = host.IconScreenRect();
    wxUIActionSimulator input;
    input.MouseMove(icon.GetPosition() + icon.GetSize() / 2);
    input.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsShown() && !frame_->IsTrayShown(); }));
    EXPECT_EQ(main_menu::FindMenuItem(communication, "&Close"), -1);
    EXPECT_TRUE(YieldUntil([&] { return host.IconScreenRect().IsEmpty(); }));
}

// The keyboard goes to the Start button, not to the read-only next log file name, whenever a
// document comes up (at the start, after Open, here by Ctrl+O, and after New) and whenever the
// window comes back from the tray; a key then acts.
TEST_F(DocumentCommandsTest, ADocumentThatComesUpGivesTheKeyboardToTheStartButton) {
    TrayHost host;
    CDravikForm& form = *frame_->View()->Form();
    // The button has the toolkit's focus, and the window the X server's: wx names a focus it has
    // only asked for, which a key typed meanwhile does not reach.
    const auto startButtonHasTheKeyboard = [&] {
        return YieldUntil([&] { return frame_->IsActive() && wxWindow::FindFocus() == form.startButton; },
                          3s);
    };
    EXPECT_TRUE(startButtonHasTheKeyboard()) << "at the start";

    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(
        WriteDocument("focus.DKI", [](CDocumentSettings& s) { s.Common.SystemTray = 1; }).string()));
    frame_->Raise();
    wxUIActionSimulator input;
    input.Char('O', wxMOD_CONTROL);
    ASSERT_TRUE(YieldUntil([&] { return Title() == "focus.DKI - Calvaro Dravik"; }));
    EXPECT_TRUE(startButtonHasTheKeyboard()) << "after Open";

    // Minimised by the window manager, the window hides behind the tray icon and loses its focus.
    ASSERT_TRUE(OtherClient().Minimize(Title()));
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsTrayShown() && !frame_->IsShown(); }));
    ASSERT_TRUE(YieldUntil([&] { return !host.IconScreenRect().IsEmpty(); }));
    const wxRect icon = host.IconScreenRect();
    input.MouseMove(icon.GetPosition() + icon.GetSize() / 2);
    input.MouseClick();
    ASSERT_TRUE(YieldUntil([&] { return frame_->IsShown() && !frame_->IsTrayShown(); }));
    EXPECT_TRUE(startButtonHasTheKeyboard()) << "back from the tray";

    Command(ID_FILE_NEW);
    EXPECT_TRUE(startButtonHasTheKeyboard()) << "after New";

    input.Char(WXK_SPACE);
    EXPECT_TRUE(YieldUntil([&] { return frame_->View()->IsRunning(); }));
}

using HotKeyTest = DocumentCommandsTest;

TEST_F(HotKeyTest, PressedWhileStoppedItAsksForAConnectionAndStaysGrabbed) {
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(HotKeyDocument(folder_).string()));
    Command(ID_FILE_OPEN);
    ASSERT_TRUE(frame_->IsHotKeyRegistered());
    EXPECT_TRUE(MenuChecked(ID_CONFIGURATION_HOTKEY));

    answers.Answer(wxID_OK);
    // As the user presses it: once the file dialog has gone and the window has the keyboard back.
    ASSERT_TRUE(WaitUntilTheWindowHasTheKeyboard());
    OtherClient other;
    other.Press(XK_F9);
    ASSERT_TRUE(YieldUntil([&] { return answers.Shown().size() == 2; }));
    EXPECT_EQ(answers.Shown()[1].title, "Dravik Hotkey");
    EXPECT_EQ(answers.Shown()[1].message, "Please start a connection first!");
    EXPECT_TRUE(frame_->IsHotKeyRegistered());
    EXPECT_FALSE(other.Grab(XK_F9));
}

// Pressed while stopped and the window waits behind the tray icon: the window comes to the front
// for the question, and the icon goes as with any other restore.
TEST_F(HotKeyTest, PressedWhileTheWindowIsInTheTrayItBringsTheWindowBackWithoutTheIcon) {
    TrayHost host;
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(HotKeyDocument(folder_, true).string()));
    Command(ID_FILE_OPEN);
    OtherClient other;
    ASSERT_TRUE(other.Minimize(Title()));
    // Hidden, the window is reported as no longer minimised.
    ASSERT_TRUE(
        YieldUntil([&] { return frame_->IsTrayShown() && !frame_->IsShown() && !frame_->IsIconized(); }));
    ASSERT_TRUE(YieldUntil([&] { return !host.IconScreenRect().IsEmpty(); }));

    answers.Answer([&](wxDialog&) {
        EXPECT_TRUE(frame_->IsShown());
        return wxID_OK;
    });
    other.Press(XK_F9);
    ASSERT_TRUE(YieldUntil([&] { return answers.Shown().size() == 2; }));
    EXPECT_EQ(answers.Shown()[1].message, "Please start a connection first!");
    EXPECT_TRUE(frame_->IsShown());
    EXPECT_FALSE(frame_->IsTrayShown());
    EXPECT_TRUE(YieldUntil([&] { return host.IconScreenRect().IsEmpty(); }));
}

TEST_F(HotKeyTest, AKeyHeldByAnotherClientIsReportedAndSwitchedOffUntilTheShellEnds) {
    OtherClient other;
    ASSERT_TRUE(other.Grab(XK_F9));
    ScopedModalAnswers answers;
    answers.AnswerFile(wxString::FromUTF8(HotKeyDocument(folder_).string()));
    Command(ID_FILE_OPEN);
    EXPECT_FALSE(frame_->IsHotKeyRegistered());
    EXPECT_EQ(Document().Settings().HotKey.Enabled, 0);
    EXPECT_FALSE(Document().IsModified());
    EXPECT_FALSE(MenuChecked(ID_CONFIGURATION_HOTKEY));

    CProtocolList& protocol = *dynamic_cast<CDravikView*>(Document().GetFirstView())->Form()->protocol;
    ASSERT_GE(protocol.GetItemCount(), 1);
    const long last = protocol.GetItemCount() - 1;
    EXPECT_EQ(protocol.GetItemText(last, 3), "RegisterHotKey: (00000581, Hot key is already registered.)");
    wxListItem item;
    item.SetId(last);
    item.SetMask(wxLIST_MASK_IMAGE);
    ASSERT_TRUE(protocol.GetItem(item));
    EXPECT_EQ(item.GetImage(), eProtocolError);
}

} // namespace
