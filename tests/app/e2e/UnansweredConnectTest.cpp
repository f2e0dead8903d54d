// A start whose connection attempts get no answer (a peer out of reach), or are refused time after
// time, waits a minute an attempt and seconds between attempts: the window shows, repaints and takes
// the operator's commands meanwhile. The built program under its own Xvfb with openbox.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"
#include "tests/support/FullAcceptQueue.h"
#include "tests/support/TestEnvironment.h"

#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

constexpr const char* kWindowTitle = "Unanswered.DKI - Calvaro Dravik";
// The close, Stop and Exit act within 2 s; more only on a machine that is busy.
constexpr auto kActBound = 5s;

class UnansweredConnectTest : public ProgramTest {
protected:
    // The program's temporary folder, with the connector's trace, for this test alone.
    testing_support::ScopedTempDir temporaryFolder_;
    testing_support::ScopedEnv temporaryFolderVariable_{"TMPDIR", temporaryFolder_.Path().string()};
    const fs::path trace_ = temporaryFolder_.Path() / "Varnex.log";

    // A TCP client of `peer` with the log on, `retries` attempts 2 s apart, that starts at load or
    // waits for the Start button.
    fs::path Document(const TcpPeer& peer, int32_t retries, bool atLoad = true) {
        return Demo(
            [&](CDocumentSettings& settings) {
                settings.Common.AutoStart = atLoad ? 1 : 0;
                settings.Varnex.IOType = 5;
                settings.Varnex.Host = "127.0.0.1";
                settings.Varnex.Service = std::to_string(peer.Port()).c_str();
                settings.Varnex.ConnectionRetries = retries;
                settings.Varnex.ConnectionRetryDelay = 2000;
                settings.Varnex.TraceLevel = 3;
                UseFixedLog(settings, folder_.Path());
            },
            "Unanswered.DKI");
    }

    Window ShownWindow() {
        Window frame = 0;
        WaitFor([&] { return (frame = screen_.Shown(kWindowTitle)) != 0; });
        return frame;
    }
};

// Started at load, the window shows while the first attempt waits for its answer, and a window laid
// over it and taken away again leaves it painted as before.
TEST_F(UnansweredConnectTest, StartedAtLoadTheWindowShowsAndRepaintsWhileTheAttemptWaits) {
    TcpPeer peer(TcpPeer::Begin::Unanswering);
    const auto port = static_cast<uint16_t>(peer.Port());
    const size_t attemptsBefore = testing_support::AttemptsUnderWay(port);
    const fs::path document = Document(peer, 3);
    ASSERT_FALSE(document.empty());

    Program program({document.string()});
    ASSERT_TRUE(WaitFor([&] { return testing_support::AttemptsUnderWay(port) > attemptsBefore; }));
    const Window frame = ShownWindow();
    ASSERT_NE(frame, 0u) << "no window while the attempt waits";
    EXPECT_TRUE(screen_.RepaintsToolBarAfterACover(frame)) << "the window was not repainted";
    // All the while the first attempt was under way.
    EXPECT_GT(testing_support::AttemptsUnderWay(port), attemptsBefore);
    EXPECT_EQ(OpensIn(ReadFile(trace_)).size(), 1u);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}

// The title bar's close and File > Exit during an attempt or a pause end the program at once; Stop,
// the menu's or the form's, ends the start, and the window stays. Either way no further attempt is
// made and no temporary log file is left. The start at load and one from the window's Start button.
TEST_F(UnansweredConnectTest, TheCloseExitAndStopGiveTheStartUpAtOnce) {
    enum class Command { TitleBarClose, FileExit, MenuStop, FormStop };
    constexpr auto kUnanswering = TcpPeer::Begin::Unanswering;
    constexpr auto kRefusing = TcpPeer::Begin::Refusing;
    const struct {
        const char* what;
        TcpPeer::Begin peer;
        // A peer that refuses gets many attempts, so that the start is still in its pauses.
        int32_t retries;
        bool atLoad;
        Command command;
        bool ends;
    } cases[] = {
        {"the title bar's close during an attempt", kUnanswering, 3, true, Command::TitleBarClose, true},
        {"File > Exit during an attempt", kUnanswering, 3, true, Command::FileExit, true},
        {"Communication > Stop during an attempt", kUnanswering, 3, true, Command::MenuStop, false},
        {"the title bar's close in a pause", kRefusing, 50, true, Command::TitleBarClose, true},
        {"the form's Stop in a pause", kRefusing, 50, true, Command::FormStop, false},
        {"the title bar's close during an attempt Start began", kUnanswering, 3, false,
         Command::TitleBarClose, true},
        {"the form's Stop during an attempt Start began", kUnanswering, 3, false, Command::FormStop, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(trace_);
        TcpPeer peer(c.peer);
        const fs::path document = Document(peer, c.retries, c.atLoad);
        ASSERT_FALSE(document.empty());

        Program program({document.string()});
        const Window frame = ShownWindow();
        ASSERT_NE(frame, 0u);
        if (!c.atLoad) {
            ASSERT_TRUE(screen_.ClickStartButton(frame));
        }
        ASSERT_TRUE(WaitFor([&] { return !OpensIn(ReadFile(trace_)).empty(); }));
        // The start has not failed yet: its temporary log file is still there.
        ASSERT_TRUE(TemporaryLogLeft(temporaryFolder_.Path()));
        const size_t opensBefore = OpensIn(ReadFile(trace_)).size();
        const auto commanded = std::chrono::steady_clock::now();
        switch (c.command) {
        case Command::TitleBarClose:
            ASSERT_TRUE(screen_.ClickCloseButton(frame));
            break;
        case Command::FileExit:
            ASSERT_TRUE(screen_.Activate(frame));
            screen_.Press(XK_f, true);
            screen_.Press(XK_x);
            break;
        case Command::MenuStop:
            ASSERT_TRUE(screen_.Activate(frame));
            screen_.Press(XK_c, true);
            screen_.Press(XK_o);
            break;
        case Command::FormStop:
            ASSERT_TRUE(screen_.ClickStartButton(frame));
            break;
        }

        if (c.ends) {
            EXPECT_EQ(program.Wait(kActBound), 0);
        } else {
            EXPECT_TRUE(WaitFor([&] { return !TemporaryLogLeft(temporaryFolder_.Path()); }, kActBound));
        }
        std::cout << c.what << ": "
                  << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           commanded)
                         .count()
                  << " ms\n";
        EXPECT_FALSE(TemporaryLogLeft(temporaryFolder_.Path()));
        // The attempt that may have begun between the look at the trace and the command, no other.
        EXPECT_LE(OpensIn(ReadFile(trace_)).size(), opensBefore + 1) << ReadFile(trace_);
        if (!c.ends) {
            EXPECT_EQ(screen_.Shown(kWindowTitle), frame);
            screen_.RequestClose(frame);
            EXPECT_EQ(program.Wait(10s), 0);
        }
    }
}

// What would change the document under the start waits: New and Open, by their keys, do nothing
// while the start waits for its connection. Keys come in in order, so once the Stop that follows
// them has ended the start, they have had their turn.
TEST_F(UnansweredConnectTest, NewAndOpenWaitForTheStart) {
    TcpPeer peer(TcpPeer::Begin::Unanswering);
    const fs::path document = Document(peer, 3);
    ASSERT_FALSE(document.empty());
    Program program({document.string()});
    const Window frame = ShownWindow();
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(WaitFor([&] { return !OpensIn(ReadFile(trace_)).empty(); }));
    ASSERT_TRUE(TemporaryLogLeft(temporaryFolder_.Path()));

    ASSERT_TRUE(screen_.Activate(frame));
    screen_.PressWithControl(XK_n);
    screen_.PressWithControl(XK_o);
    screen_.Press(XK_c, true);
    screen_.Press(XK_o);
    ASSERT_TRUE(WaitFor([&] { return !TemporaryLogLeft(temporaryFolder_.Path()); }, kActBound));
    EXPECT_EQ(screen_.Shown(kWindowTitle), frame) << "the document changed";
    EXPECT_EQ(screen_.WindowsOf(program.Pid()).size(), 1u) << "a file dialog came up";

    screen_.RequestClose(frame);
    EXPECT_EQ(program.Wait(10s), 0);
}

// A box that OnStart opens at load shows over the main window, shown before it, or on its own when
// the window starts behind the tray icon; either way the toolkit has nothing to say on stderr about
// a window that is not shown.
TEST_F(UnansweredConnectTest, AnOnStartBoxAtLoadShowsOverTheShownWindowOrOnItsOwn) {
    for (const bool behindTheTrayIcon : {false, true}) {
        SCOPED_TRACE(behindTheTrayIcon ? "behind the tray icon" : "shown");
        std::optional<Trayer> trayer;
        if (behindTheTrayIcon) {
            trayer.emplace(screen_);
        }
        TcpPeer peer;
        const fs::path document = Demo(
            [&](CDocumentSettings& settings) {
                StartOnceAtLoad(settings, peer, folder_.Path());
                settings.Common.StartMinimized = behindTheTrayIcon ? 1 : 0;
                settings.Common.SystemTray = behindTheTrayIcon ? 1 : 0;
                settings.JavaScript.Enabled = 1;
                settings.JavaScript.OnStart = "MessageBox('Started', MB_OK);";
            },
            "Unanswered.DKI");
        ASSERT_FALSE(document.empty());
        const fs::path errors = folder_.Path() / "stderr.txt";

        Program program({document.string()}, errors);
        // The main window takes the document's name in its title from the main loop, and wears the
        // box's title until then.
        std::multiset<std::string> expected{kBoxTitle};
        if (!behindTheTrayIcon) {
            expected.insert(kWindowTitle);
        }
        const auto windowsShow = [&] {
            std::multiset<std::string> shown;
            for (const Window window : screen_.WindowsOf(program.Pid())) {
                if (screen_.WmState(window) == 1) {
                    shown.insert(screen_.NameOf(window));
                }
            }
            return shown == expected;
        };
        EXPECT_TRUE(WaitFor(windowsShow)) << "the box came before the window";
        EXPECT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
        EXPECT_EQ(ReadFile(errors).find("Debug:"), std::string::npos) << ReadFile(errors);
    }
}

} // namespace
