// Every dialog the program opens, and the connector's property frame and About box, on a
// 1366x768 screen whose panel leaves a work area of 1366x740: each opens inside the work area with
// its closing buttons on it, so that the operator can always reach them.
#include "app/CommandIds.h"
#include "app/dialogs/InputBox.h"
#include "app/dialogs/PasswordDlg.h"
#include "app/shell/ProgramDialogs.h"
#include "config_ui/dialogs/SimulateDataDlg.h"
#include "config_ui/update/DlgProxySettings.h"
#include "config_ui/update/DlgUpdate.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "tests/app/shell/ProgramShellTest.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace testing_support;
using namespace command_ids;
using namespace std::chrono_literals;

namespace {

const wxRect kWorkArea(0, 0, 1366, 740);

wxRect WorkArea() {
    return wxDisplay(0u).GetClientArea();
}

// A panel along the bottom edge of the screen that keeps its 28 pixels from the windows.
class Panel {
public:
    Panel() {
        const char* argv[] = {"trayer", "--edge", "bottom", "--height", "28", "--SetPartialStrut",
                              "true",   nullptr};
        EXPECT_EQ(posix_spawnp(&pid_, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        EXPECT_TRUE(YieldUntil([] { return WorkArea() == kWorkArea; }, 10s))
            << "work area " << WorkArea().width << "x" << WorkArea().height;
    }
    ~Panel() {
        // No panel started: -1 would signal every process the user may reach, and wait for any child.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            // The window manager gives the panel's strip back once it has seen the panel go, a
            // while after: until then the next panel's wait would find this one's work area.
            EXPECT_TRUE(YieldUntil([] { return WorkArea() == wxDisplay(0u).GetGeometry(); }, 10s))
                << "work area " << WorkArea().width << "x" << WorkArea().height;
        }
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

private:
    pid_t pid_ = -1;
};

HRESULT CallMethod(IDispatch& control, DISPID dispid) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return control.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                          nullptr);
}

std::string Describe(const wxRect& rect) {
    return std::to_string(rect.width) + "x" + std::to_string(rect.height) + " at " + std::to_string(rect.x) +
           "," + std::to_string(rect.y);
}

// The window manager's frame may come out larger than the toolkit guessed before showing, and the
// window then gives up the difference: what the operator finds is the window once the manager's
// word has come, so each check waits for it a while before it tells what it found.
constexpr auto kSettling = 5s;

bool OnWorkArea(const wxTopLevelWindow& window) {
    return kWorkArea.Contains(window.GetScreenRect());
}

// What the operator finds of a shown window: the whole of it on the work area.
void ExpectOnWorkArea(wxTopLevelWindow& window, const std::string& name) {
    YieldUntil([&] { return OnWorkArea(window); }, kSettling);
    const wxRect outer = window.GetScreenRect();
    EXPECT_TRUE(kWorkArea.Contains(outer)) << name << ": " << Describe(outer);
}

// The dialog's closing buttons that are shown.
std::vector<wxButton*> ClosingButtons(wxDialog& window) {
    std::vector<wxButton*> buttons;
    for (const int id : {wxID_OK, wxID_CANCEL, wxID_APPLY}) {
        auto* button = dynamic_cast<wxButton*>(window.FindWindow(id));
        if (button != nullptr && button->IsShown()) {
            buttons.push_back(button);
        }
    }
    return buttons;
}

bool ButtonFits(const wxButton& button, const wxRect& client) {
    const wxRect rect = button.GetScreenRect();
    return kWorkArea.Contains(rect) && client.Contains(rect);
}

// And of a shown dialog also each of its closing buttons, on the work area and inside the
// dialog's client area.
void ExpectFits(wxDialog& window, const std::string& name) {
    const std::vector<wxButton*> buttons = ClosingButtons(window);
    YieldUntil(
        [&] {
            const wxRect client = ScreenRectOfClient(window);
            return OnWorkArea(window) && std::all_of(buttons.begin(), buttons.end(), [&](wxButton* button) {
                       return ButtonFits(*button, client);
                   });
        },
        kSettling);
    ExpectOnWorkArea(window, name);
    const wxRect client = ScreenRectOfClient(window);
    for (wxButton* button : buttons) {
        EXPECT_TRUE(ButtonFits(*button, client))
            << name << ", button " << button->GetId() << ": " << Describe(button->GetScreenRect())
            << " in a client area of " << Describe(client);
    }
    EXPECT_GT(buttons.size(), 0u) << name;
}

class DialogsFitTheScreenTest : public ProgramShellTest {
protected:
    void SetUp() override {
        ProgramShellTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        // The demo, not running, so that every configuration command is open.
        Start(WriteDocument("Demo.DKI").string());
        // As the application object does.
        frame_->Dialogs() = ProgramDialogs();
    }

    // The next dialog is shown for real, checked once it is on the screen, and cancelled.
    void CheckNextDialog(const std::string& name) {
        answers_.Answer([this, name](wxDialog& dialog) {
            dialog.CallAfter([this, name, &dialog] {
                EXPECT_TRUE(WaitUntilShown(dialog)) << name;
                ExpectFits(dialog, name);
                checked_.push_back(name);
                dialog.EndModal(wxID_CANCEL);
            });
            return static_cast<int>(wxID_NONE);
        });
    }

    Panel panel_;
    ScopedModalAnswers answers_;
    std::vector<std::string> checked_;
};

TEST_F(DialogsFitTheScreenTest, TheMenuCommandsDialogsOpenInsideTheWorkArea) {
    ExpectOnWorkArea(*frame_, "main window");
    const std::pair<int, const char*> commands[] = {
        {ID_CONFIGURATION_INTERFACE, "Interface"},
        {ID_CONFIGURATION_DATA_PACKETS, "Data Packets"},
        {ID_CONFIGURATION_SCRIPT_EDITOR, "Script Editor"},
        {ID_CONFIGURATION_HOTKEY, "Hotkey"},
        {ID_CONFIGURATION_LOGFILE, "Logfile"},
        {ID_CONFIGURATION_PREFERENCES, "Preferences"},
        {ID_APP_ABOUT, "About"},
    };
    std::vector<std::string> names;
    for (const auto& [id, name] : commands) {
        CheckNextDialog(name);
        Command(id);
        names.push_back(name);
    }
    EXPECT_EQ(checked_, names);
}

TEST_F(DialogsFitTheScreenTest, ThePromptsAndTheUpdateDialogsOpenInsideTheWorkArea) {
    const std::pair<const char*, std::function<std::unique_ptr<wxDialog>()>> dialogs[] = {
        {"Test Data", [this] { return std::make_unique<CSimulateDataDlg>(frame_.get()); }},
        {"Password", [this] { return std::make_unique<CPasswordDlg>(1, frame_.get()); }},
        {"Input box", [this] { return std::make_unique<CInputBox>(frame_.get()); }},
        // The check would start after an hour: the dialog is closed long before.
        {"Check for Updates",
         [this] { return std::make_unique<plxmfc::CDlgUpdate>(frame_.get(), std::chrono::hours(1)); }},
        {"Proxy Settings", [this] { return std::make_unique<plxmfc::CDlgProxySettings>(frame_.get()); }},
    };
    std::vector<std::string> names;
    for (const auto& [name, make] : dialogs) {
        const std::unique_ptr<wxDialog> dialog = make();
        CheckNextDialog(name);
        dialog->ShowModal();
        names.push_back(name);
    }
    EXPECT_EQ(checked_, names);
}

TEST_F(DialogsFitTheScreenTest, TheConnectorsPropertyFrameAndAboutBoxOpenInsideTheWorkArea) {
    ComPtr<IDispatch> control;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid()),
        S_OK);
    CheckNextDialog("property frame");
    EXPECT_EQ(CallMethod(*control.Get(), VarnexDispId::PropertyDialog), S_OK);
    CheckNextDialog("connector About box");
    EXPECT_EQ(CallMethod(*control.Get(), VarnexDispId::AboutBox), S_OK);
    EXPECT_EQ(checked_, (std::vector<std::string>{"property frame", "connector About box"}));
}

} // namespace
