#include "config_ui/update/DlgUpdate.h"
#include "config_ui/update/DlgProxySettings.h"

#include "tests/config_ui/dialogs/DialogDriver.h"
#include "tests/support/GuiTest.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/RecordingOpener.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using namespace dialog_driver;
using plxmfc::CDlgProxySettings;
using plxmfc::CDlgUpdate;
using testing_support::ClosedPort;
using testing_support::LocalHttpServer;
using testing_support::RecordingOpener;
using testing_support::ScopedEnv;
using testing_support::ScopedModalAnswers;
using testing_support::ScopedProxyVariablesUnset;
using testing_support::YieldFor;
using testing_support::YieldUntil;

namespace {

constexpr char kListPath[] = "/download/update-file-list.xml";

std::string List(const std::string& version, const std::string& children) {
    return "<?xml version=\"1.0\"?>\n<products><product name=\"DRAVIK\" platform=\"LINUX\" lang=\"*\" "
           "version=\"" +
           version + "\">" + children + "</product></products>\n";
}

const std::string kNewerList =
    List("3.1.0.0", "<UpdateURL>http://dl.example/dravik-3.1.tar.gz;echo&amp;x=1</UpdateURL>"
                    "<InfoURL>https://info.example/3.1</InfoURL>");

// Nothing leaves 127.0.0.1 and nothing opens on the desktop: the proxies of the environment are
// gone, the list's server is the test's own, and "xdg-open" is a recorder.
class UpdateDialogTest : public testing::Test {
protected:
    std::unique_ptr<CDlgUpdate> NewDialog(const std::string& server) {
        const ScopedEnv address("DRAVIK_UPDATE_SERVER", server);
        auto dialog = std::make_unique<CDlgUpdate>(nullptr, 0ms);
        dialog->productName = "Dravik";
        const int32_t version[4] = {2, 4, 6, 19577};
        std::copy(std::begin(version), std::end(version), std::begin(dialog->version));
        dialog->productIndex = 4;
        dialog->languageIndex = 1;
        return dialog;
    }
    std::unique_ptr<CDlgUpdate> NewDialog() { return NewDialog(server_.Url("")); }

    static wxString Text(wxWindow& dialog, int id) { return dialog.FindWindow(id)->GetLabel(); }
    static bool Enabled(wxWindow& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }
    static bool Shown(wxWindow& dialog, int id) { return dialog.FindWindow(id)->IsShown(); }
    static bool Finished(wxWindow& dialog) { return Enabled(dialog, wxID_CANCEL); }

    ScopedProxyVariablesUnset noProxies_;
    ScopedEnv dataDirs_{"XDG_DATA_DIRS", ""};
    ScopedEnv vendor_{"DRAVIK_UPDATE_SERVER", "http://127.0.0.1:" + std::to_string(ClosedPort())};
    RecordingOpener opener_;
    LocalHttpServer server_;
    ScopedModalAnswers answers_;
};

TEST_F(UpdateDialogTest, AHeldCheckKeepsTheDialogOpenThenOffersTheNewVersion) {
    server_.Serve(kListPath, kNewerList);
    server_.Hold();
    auto dialog = NewDialog();
    std::vector<std::string> order;
    dialog->Bind(plxmfc::EVT_UPDATECHECK_DONE, [&](wxThreadEvent& event) {
        order.push_back("done");
        event.Skip();
    });
    dialog->Bind(plxmfc::EVT_UPDATECHECK_FINISHED, [&](wxThreadEvent& event) {
        order.push_back("finished");
        event.Skip();
    });
    answers_.RunModal(*dialog, [&] {
        ASSERT_TRUE(YieldUntil([&] { return server_.RequestLines().size() == 1; }));
        EXPECT_EQ(Text(*dialog, CDlgUpdate::kStatus), "Please wait...");
        EXPECT_EQ(Text(*dialog, CDlgUpdate::kTitle), "Checking for Updates");
        EXPECT_FALSE(Enabled(*dialog, wxID_CANCEL));
        EXPECT_FALSE(Enabled(*dialog, CDlgUpdate::kProxy));
        EXPECT_TRUE(testing_support::WaitUntilShown(*dialog));
        wxUIActionSimulator().Char(WXK_ESCAPE);
        YieldFor(300ms);
        EXPECT_TRUE(dialog->IsModal());

        server_.Release();
        ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog); }));
        EXPECT_EQ(Text(*dialog, CDlgUpdate::kStatus), "A new Dravik version is available.\n"
                                                      "You are using version 2.4.6.19577.\n"
                                                      "The latest version is 3.1.0.0\n"
                                                      "Please use the links below to update it.");
        EXPECT_EQ(Text(*dialog, CDlgUpdate::kTitle), "Update available");
        ASSERT_TRUE(Shown(*dialog, CDlgUpdate::kDownload));
        EXPECT_TRUE(Shown(*dialog, CDlgUpdate::kInfo));
        ClickOn(*dialog->FindWindow(CDlgUpdate::kDownload));
        EXPECT_TRUE(YieldUntil([&] { return opener_.Calls().size() == 1; }));
        Press(*dialog, wxID_CANCEL);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"done", "finished"}));
    ASSERT_EQ(opener_.Calls().size(), 1u);
    EXPECT_EQ(opener_.Calls()[0], (std::vector<std::string>{"http://dl.example/dravik-3.1.tar.gz;echo&x=1"}));
}

TEST_F(UpdateDialogTest, ShowsTheOutcomeTexts) {
    const struct {
        const char* name;
        std::optional<std::string> list;
        bool refused;
        const char* status;
        const char* title;
    } cases[] = {
        {"up to date", List("2.4.6.19577", "<UpdateURL>http://dl.example/x</UpdateURL>"), false,
         "No update available for your Dravik version (2.4.6.19577).", "Dravik is up-to-date"},
        {"refused", std::nullopt, true, "Checking for update failed  (800C0004).", "Error"},
        {"unsafe addresses",
         List("3.1.0.0", "<UpdateURL>file:///bin/sh</UpdateURL><InfoURL>javascript:x</InfoURL>"), false,
         nullptr, "Update available"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.list) {
            server_.Serve(kListPath, *c.list);
        }
        auto dialog = c.refused ? NewDialog("http://127.0.0.1:" + std::to_string(ClosedPort())) : NewDialog();
        answers_.RunModal(*dialog, [&] {
            ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog); }));
            if (c.status != nullptr) {
                EXPECT_EQ(Text(*dialog, CDlgUpdate::kStatus), c.status);
            }
            EXPECT_EQ(Text(*dialog, CDlgUpdate::kTitle), c.title);
            EXPECT_FALSE(Shown(*dialog, CDlgUpdate::kDownload));
            EXPECT_FALSE(Shown(*dialog, CDlgUpdate::kInfo));
            // A link that is not offered opens nothing, even when its event comes.
            wxHyperlinkEvent click(dialog->FindWindow(CDlgUpdate::kDownload), CDlgUpdate::kDownload,
                                   "file:///bin/sh");
            dialog->FindWindow(CDlgUpdate::kDownload)->GetEventHandler()->ProcessEvent(click);
            Press(*dialog, wxID_CANCEL);
        });
    }
    YieldFor(200ms);
    EXPECT_TRUE(opener_.Calls().empty());
}

TEST_F(UpdateDialogTest, ACloseRequestEndsTheDialogOnlyWhenTheWorkerHasFinished) {
    server_.Serve(kListPath, kNewerList);
    server_.Hold();
    auto dialog = NewDialog();
    bool finished = false;
    dialog->Bind(plxmfc::EVT_UPDATECHECK_FINISHED, [&](wxThreadEvent& event) {
        finished = true;
        event.Skip();
    });
    // Driven from a timer of the dialog's own loop, so that the dialog's own end is what ends it.
    std::optional<std::chrono::steady_clock::time_point> closed;
    bool modalAfterClose = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!closed && !server_.RequestLines().empty()) {
            dialog->Close();
            closed = std::chrono::steady_clock::now();
            modalAfterClose = dialog->IsModal();
        }
    });
    poll.Start(10);
    answers_.ShowNext();
    const int result = dialog->ShowModal();
    poll.Stop();
    ASSERT_TRUE(closed);
    EXPECT_TRUE(modalAfterClose);
    EXPECT_TRUE(finished);
    EXPECT_LT(std::chrono::steady_clock::now() - *closed, 2s);
    EXPECT_EQ(result, wxID_CANCEL);
}

TEST_F(UpdateDialogTest, DestroyingTheDialogMidCheckStopsTheWorker) {
    server_.Serve(kListPath, kNewerList);
    server_.Hold();
    auto dialog = NewDialog();
    dialog->Show();
    ASSERT_TRUE(YieldUntil([&] { return server_.RequestLines().size() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    dialog.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    YieldFor(100ms);
}

// The proxy dialog, driven for real from inside its own modal run.
class ProxyDialogTest : public UpdateDialogTest {
protected:
    void DriveProxyDialog(std::function<void(wxDialog&)> driver) {
        answers_.Answer([driver](wxDialog& proxy) {
            wxTheApp->CallAfter([&proxy, driver] { driver(proxy); });
            return wxID_NONE;
        });
    }

    std::string origin_ = "http://127.0.0.1:" + std::to_string(ClosedPort());
    LocalHttpServer proxy_;
};

TEST_F(ProxyDialogTest, CancelKeepsTheEntryWithoutACheckAndOkChecksThroughTheProxy) {
    proxy_.Serve(kListPath, List("2.4.6.19577", ""));
    auto dialog = NewDialog(origin_);
    dialog->useSystemProxy = 0;
    const std::string port = std::to_string(proxy_.Port());
    const auto enter = [port](wxDialog& proxy, const char* portText, int button) {
        TypeInto(Find<wxTextCtrl>(proxy, CDlgProxySettings::kAddress), " 127.0.0.1 ");
        TypeInto(Find<wxTextCtrl>(proxy, CDlgProxySettings::kPort), portText);
        Press(proxy, button);
    };
    answers_.RunModal(*dialog, [&] {
        ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog); }));
        EXPECT_EQ(Text(*dialog, CDlgUpdate::kStatus), "Checking for update failed  (800C0004).");

        DriveProxyDialog([&](wxDialog& proxy) { enter(proxy, port.c_str(), wxID_CANCEL); });
        Press(*dialog, CDlgUpdate::kProxy);
        YieldFor(300ms);
        EXPECT_TRUE(proxy_.RequestLines().empty());
        EXPECT_STREQ(dialog->Checker().GetProxyHost(), "127.0.0.1");
        EXPECT_EQ(dialog->Checker().GetProxyPort(), proxy_.Port());

        // A port out of range is refused and the dialog stays open for a correction.
        DriveProxyDialog([&](wxDialog& proxy) {
            enter(proxy, "99999", wxID_OK);
            EXPECT_TRUE(proxy.IsModal());
            enter(proxy, port.c_str(), wxID_OK);
        });
        answers_.Answer(wxID_OK);
        Press(*dialog, CDlgUpdate::kProxy);
        ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog) && proxy_.RequestLines().size() == 1; }));
        EXPECT_TRUE(YieldUntil([&] { return Text(*dialog, CDlgUpdate::kTitle) == "Dravik is up-to-date"; }));
        EXPECT_THAT(proxy_.RequestLines()[0],
                    testing::StartsWith("GET " + origin_ + "/download/update-file-list.xml?NoCache="));
        Press(*dialog, wxID_CANCEL);
    });
    EXPECT_THAT(Messages(answers_), testing::ElementsAre("Please enter an integer between 1 and 65535."));
}

TEST_F(ProxyDialogTest, TheSystemProxyFillsAndLocksTheEntry) {
    const ScopedEnv system("http_proxy", "http://127.0.0.1:" + std::to_string(proxy_.Port()) + "/");
    proxy_.Serve(kListPath, List("2.4.6.19577", ""));
    auto dialog = NewDialog(origin_);
    answers_.RunModal(*dialog, [&] {
        // The first check already went through the system proxy.
        ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog); }));
        EXPECT_EQ(proxy_.RequestLines().size(), 1u);
        DriveProxyDialog([&](wxDialog& proxy) {
            auto& address = Find<wxTextCtrl>(proxy, CDlgProxySettings::kAddress);
            auto& port = Find<wxTextCtrl>(proxy, CDlgProxySettings::kPort);
            EXPECT_EQ(address.GetValue(), "127.0.0.1");
            EXPECT_EQ(port.GetValue(), std::to_string(proxy_.Port()));
            EXPECT_FALSE(address.IsEnabled());
            EXPECT_FALSE(port.IsEnabled());
            EXPECT_TRUE(Find<wxCheckBox>(proxy, CDlgProxySettings::kUseSystemProxy).GetValue());
            Press(proxy, wxID_CANCEL);
        });
        Press(*dialog, CDlgUpdate::kProxy);
        Press(*dialog, wxID_CANCEL);
    });
}

// Opened from the update window, as the operator opens it: the first control that takes the keyboard
// has it at once (the address, or the check box while the system proxy locks the entry), so that what
// is typed lands there, and Escape closes the dialog at once.
TEST_F(ProxyDialogTest, OpenedFromTheUpdateWindowItsFirstControlHasTheKeyboardAndEscapeClosesIt) {
    const struct {
        const char* what;
        int useSystemProxy;
        const char* typed;
    } cases[] = {
        {"the operator's entry", 0, "proxy"},
        {"the system proxy", 1, " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dialog = NewDialog(origin_);
        dialog->useSystemProxy = c.useSystemProxy;
        answers_.RunModal(*dialog, [&] {
            ASSERT_TRUE(YieldUntil([&] { return Finished(*dialog); }));
            wxDialog* shown = nullptr;
            wxTimer giveUp;
            giveUp.Bind(wxEVT_TIMER, [&shown](wxTimerEvent&) {
                if (shown != nullptr && shown->IsModal()) {
                    ADD_FAILURE() << "Escape did not close the dialog";
                    shown->EndModal(wxID_ABORT);
                }
            });
            DriveProxyDialog([&](wxDialog& proxy) {
                shown = &proxy;
                auto& address = Find<wxTextCtrl>(proxy, CDlgProxySettings::kAddress);
                auto& system = Find<wxCheckBox>(proxy, CDlgProxySettings::kUseSystemProxy);
                TypeOnceItHasTheKeyboard(proxy, c.typed);
                if (c.useSystemProxy != 0) {
                    // The blank unticks the box, which unlocks the entry.
                    EXPECT_TRUE(YieldUntil([&] { return !system.GetValue() && address.IsEnabled(); }))
                        << "the blank did not reach the check box";
                } else {
                    EXPECT_TRUE(YieldUntil([&] { return address.GetValue() == c.typed; }))
                        << "the address holds \"" << address.GetValue() << "\"";
                }
                // Escape ends the dialog from its own loop, once this driver has returned; armed only
                // now, the time-out cannot end a loop of the driver's instead.
                wxUIActionSimulator().Char(WXK_ESCAPE);
                giveUp.StartOnce(10000);
            });
            Press(*dialog, CDlgUpdate::kProxy);
            giveUp.Stop();
            Press(*dialog, wxID_CANCEL);
        });
    }
}

// The proxy settings with the operator's entry unlocked: each label's mnemonic reaches the field after
// it, whichever field has the keyboard.
class ProxyKeyboardTest : public ::testing::Test {
protected:
    ProxyKeyboardTest() { dialog_.useSystemProxy = 0; }

    CDlgProxySettings dialog_{nullptr, false};
    ScopedModalAnswers answers_;
};

TEST_F(ProxyKeyboardTest, AltAAndAltPMoveTheFocusToTheAddressAndThePort) {
    auto& address = Find<wxTextCtrl>(dialog_, CDlgProxySettings::kAddress);
    auto& port = Find<wxTextCtrl>(dialog_, CDlgProxySettings::kPort);
    auto& system = Find<wxCheckBox>(dialog_, CDlgProxySettings::kUseSystemProxy);
    const int result = RunAndEnd(answers_, dialog_, [&] {
        // Alt+P first: the address field, the first, has the keyboard already.
        PressOnceItHasTheKeyboard(dialog_, 'p', wxMOD_ALT);
        wxUIActionSimulator keys;
        keys.Text("8080");
        EXPECT_TRUE(YieldUntil([&] { return port.GetValue() == "8080"; }))
            << "the port holds " << port.GetValue();
        keys.Char('a', wxMOD_ALT);
        EXPECT_TRUE(YieldUntil([&] { return wxWindow::FindFocus() == &address; }))
            << "Alt+A left the focus on " << wxWindow::FindFocus();
        keys.Text("host");
        EXPECT_TRUE(YieldUntil([&] { return address.GetValue() == "host"; }))
            << "the address holds " << address.GetValue();
        EXPECT_FALSE(system.GetValue());
        keys.Char(WXK_ESCAPE);
    });
    EXPECT_EQ(result, wxID_CANCEL);
}

} // namespace
