// The built program, started as a user starts it, under its own Xvfb with a window manager: its
// window, its files, its registry entries and its exit status.
#include <gtest/gtest.h>

#include "app/document/ConfigurationFile.h"
#include "platform/devices/DeviceNames.h"
#include "platform/registry/Registry.h"
#include "tests/app/e2e/ProgramUnderTest.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PseudoTerminal.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

// Numbered lines ("f0", "f1", ...) sent to the peer's connection on a thread of its own, as fast as
// the program takes them, until the connection ends.
class LineFlood {
public:
    explicit LineFlood(TcpPeer& peer) : peer_(peer), thread_([this] { Run(); }) {}
    ~LineFlood() {
        peer_.EndConnection();
        thread_.join();
    }
    LineFlood(const LineFlood&) = delete;
    LineFlood& operator=(const LineFlood&) = delete;

private:
    void Run() {
        constexpr int kChunk = 100;
        for (int first = 0;; first += kChunk) {
            std::string lines;
            for (int line = first; line < first + kChunk; ++line) {
                lines += "f" + std::to_string(line) + "\r\n";
            }
            if (!peer_.TrySend(lines)) {
                return;
            }
        }
    }

    TcpPeer& peer_;
    std::thread thread_;
};

// The centre colours of the notification-area icons of the acquisition states.
constexpr unsigned long kRunningIconColour = 0x28BE3C;
constexpr unsigned long kStoppedIconColour = 0x969696;

class DravikProgramTest : public ProgramTest {
protected:
    // The demo document with its acquisition log on, writing into the test's folder every second.
    fs::path DemoWithLog() {
        return Demo([this](CDocumentSettings& settings) {
            settings.File.Enabled = 1;
            settings.File.Path = folder_.PathWithSlash().c_str();
            settings.File.Name = "%hh%mm%ss";
            settings.File.Interval = 1;
        });
    }

    // The demo's main window once the window manager shows it; 0 when it does not come.
    Window ShownDemoWindow() {
        Window frame = 0;
        WaitFor([&] {
            frame = screen_.FindNamed("Demo.DKI - Calvaro Dravik");
            return frame != 0 && screen_.WmState(frame) == 1;
        });
        return frame != 0 && screen_.WmState(frame) == 1 ? frame : 0;
    }

    std::vector<fs::path> LogFiles() {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(folder_.Path())) {
            if (entry.path().extension() == ".txt") {
                files.push_back(entry.path());
            }
        }
        return files;
    }

    // The main window of the program on a document that does not start at once, once it has the
    // keyboard; 0 when it does not come.
    Window FrameWithTheKeyboard(const Program& program) {
        Window frame = 0;
        WaitFor([&] {
            frame = screen_.WindowOf(program.Pid(), kMainWindowTitle);
            return frame != 0 && screen_.HasKeyboard(frame);
        });
        return frame != 0 && screen_.HasKeyboard(frame) ? frame : 0;
    }

    // Letters and digits, whose key symbols are their own codes.
    void Type(std::string_view text) {
        for (const char c : text) {
            screen_.Press(static_cast<KeySym>(c));
        }
    }

    // Ctrl+I: the Interface dialog once it has the keyboard; 0 when it does not come.
    Window OpenInterface(const Program& program) {
        screen_.PressWithControl(XK_i);
        Window dialog = 0;
        WaitFor([&] {
            dialog = screen_.WindowOf(program.Pid(), "Interface");
            return dialog != 0 && screen_.HasKeyboard(dialog);
        });
        return dialog != 0 && screen_.HasKeyboard(dialog) ? dialog : 0;
    }

    // OK with Return, then Ctrl+S in the main window once it has the keyboard back: the settings
    // of the document as saved, once they are as `done` wants them.
    CVarnexSettings SaveAndRead(Window frame, const fs::path& document,
                                const std::function<bool(const CVarnexSettings&)>& done) {
        screen_.Press(XK_Return);
        EXPECT_TRUE(WaitFor([&] { return screen_.HasKeyboard(frame); })) << "the dialog did not close";
        screen_.PressWithControl(XK_s);
        CDocumentSettings saved;
        EXPECT_TRUE(WaitFor([&] {
            plx::CErrorInfo error;
            return configuration_file::Read(document.c_str(), saved, error) ==
                       configuration_file::ReadResult::Loaded &&
                   done(saved.Varnex);
        })) << "not saved as typed";
        return saved.Varnex;
    }

    // The size of the temporary log files, together.
    uintmax_t TemporaryLogSize() {
        uintmax_t size = 0;
        for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
            if (entry.path().filename().string().rfind("DKE", 0) == 0) {
                size += entry.file_size();
            }
        }
        return size;
    }
};

TEST_F(DravikProgramTest, TheDemoLogsItsSentencesAndClosesThroughItsWindowAfterTheStopQuestion) {
    const fs::path document = DemoWithLog();
    Program program({document.string()});
    const Window window = screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle);
    ASSERT_NE(window, 0u);

    // Each line of a moved log file is one packet, stamped with the time it came: "hh:mm:ss - ...".
    const auto isLogLine = [](std::string line) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const std::string text = " - The quick brown fox jumps over the lazy dog.";
        if (line.size() != 8 + text.size() || line.compare(8, std::string::npos, text) != 0) {
            return false;
        }
        for (const size_t digit : {0, 1, 3, 4, 6, 7}) {
            if (std::isdigit(static_cast<unsigned char>(line[digit])) == 0) {
                return false;
            }
        }
        return line[2] == ':' && line[5] == ':';
    };
    ASSERT_TRUE(WaitFor([&] {
        size_t lines = 0;
        for (const fs::path& file : LogFiles()) {
            std::istringstream text(ReadFile(file));
            for (std::string l; std::getline(text, l);) {
                EXPECT_TRUE(isLogLine(l)) << l;
                ++lines;
            }
        }
        return lines >= 2;
    }));

    screen_.RequestClose(window);
    // The stop question (and any question after it) is answered Yes from the keyboard.
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
        status = program.Wait(500ms);
        if (!status) {
            screen_.Press(XK_y, true);
        }
    }
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 0);
    EXPECT_TRUE(screen_.WindowsOf(program.Pid()).empty());
    EXPECT_FALSE(TemporaryLogLeft());
    EXPECT_EQ(platform::Registry().GetString("Software\\Calvaro\\Dravik\\2.0\\Recent File List", "File1"),
              document.string());
}

// The document's scripts in the running program: OnStart, OnData with the packet, OnHotkey when the
// user presses the document's hot key, and OnStart again at a restart from the menu, which the demo
// allows.
TEST_F(DravikProgramTest, TheScriptsRunAtTheStartForPacketsOnTheHotKeyAndAtARestart) {
    const fs::path notes = folder_.Path() / "notes.txt";
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        settings.JavaScript.Enabled = 1;
        settings.JavaScript.Global = (NoteFunction(notes) + "var seen = false;").c_str();
        settings.JavaScript.OnStart = "Note('start');";
        settings.JavaScript.OnData = "if (!seen) {\n  seen = true;\n  Note('data ' + DATA);\n}";
        settings.JavaScript.OnStop = "";
        settings.JavaScript.OnHotkey = "Note('hot key');";
        settings.JavaScript.OnTimer = "";
        settings.HotKey.Enabled = 1;
        settings.HotKey.VKey = 120; // F9
        settings.HotKey.KeyModifierFlags = 0;
    });
    Program program({document.string()});
    ASSERT_TRUE(WaitFor([&] {
        return ReadFile(notes) == "start\ndata The quick brown fox jumps over the lazy dog.\n";
    })) << ReadFile(notes);
    screen_.Press(XK_F9);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(notes).ends_with("hot key\n"); })) << ReadFile(notes);

    const Window window = screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(screen_.Activate(window));
    // Communication > Restart.
    screen_.Press(XK_c, true);
    screen_.Press(XK_r);
    EXPECT_TRUE(WaitFor([&] { return ReadFile(notes).find("hot key\nstart\n") != std::string::npos; }))
        << ReadFile(notes);
}

TEST_F(DravikProgramTest, SigtermEndsTheRunningDemoWithoutQuestions) {
    const fs::path document = DemoWithLog();
    Program program({document.string()});
    ASSERT_TRUE(WaitFor([&] { return !screen_.WindowsOf(program.Pid()).empty(); }));
    ASSERT_TRUE(WaitFor([&] { return !LogFiles().empty(); }));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
    EXPECT_FALSE(TemporaryLogLeft());
}

// A packet handler that never returns holds the main loop. Each of the three signals still ends
// the program as Exit does, and the log keeps the packet it had buffered.
TEST_F(DravikProgramTest, TerminationSignalsEndTheProgramWhileAPacketHandlerLoops) {
    const fs::path notes = folder_.Path() / "notes.txt";
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        UseFixedLog(settings, folder_.Path());
        // Busy for a second before the note, so that the engine has asked several times whether
        // to stop before the signal comes.
        UseScripts(settings, NoteFunction(notes),
                   "var busyUntil = Date.now() + 1000;\n"
                   "while (Date.now() < busyUntil) {}\n"
                   "Note('looping');\n"
                   "while (true) {}",
                   "");
    });
    const fs::path log = folder_.Path() / "packets.log";
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        fs::remove(notes);
        fs::remove(log);
        Program program({document.string()});
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == "looping\n"; })) << strsignal(signal);
        program.Signal(signal);
        EXPECT_EQ(program.Wait(10s), 0) << strsignal(signal);
        std::string kept = ReadFile(log);
        if (!kept.empty() && kept.back() == '\n') {
            kept.pop_back();
        }
        EXPECT_TRUE(kept.ends_with(" - The quick brown fox jumps over the lazy dog."))
            << strsignal(signal) << ": " << kept;
        EXPECT_FALSE(TemporaryLogLeft()) << strsignal(signal);
    }
}

// The demo's flood of packets into a temporary folder that takes only 16 KiB a file, as a full
// disk would: every log file ends with a whole line, and the files after one that lost lines
// begin with how many. The program meets the file-size limit with SIGXFSZ at its default action,
// which would end it at the first write past the limit.
TEST_F(DravikProgramTest, AFullTemporaryFolderLosesWholeLinesAndTheLogFilesSayHowMany) {
    // The test device's sentence as fast as it reads.
    const fs::path document = Demo([this](CDocumentSettings& settings) {
        settings.File.Enabled = 1;
        settings.File.Path = folder_.PathWithSlash().c_str();
        settings.File.Name = "%hh%mm%ss";
        settings.File.Interval = 1;
        settings.Varnex.UseDelimiter = 0;
        settings.Varnex.NoOfBytes = 45;
    });
    std::optional<Program> program;
    {
        const testing_support::ScopedFileSizeLimit limit(16 * 1024);
        program.emplace(std::vector<std::string>{document.string()});
    }
    ASSERT_TRUE(WaitFor([&] { return LogFiles().size() >= 4; }))
        << "the program ended with status " << program->Wait(0ms).value_or(-1);
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(10s), 0);

    const std::string sentence = " - The quick brown fox jumps over the lazy dog.";
    const std::string note = " could not be written to the log file (File too large)";
    size_t notes = 0;
    for (const fs::path& file : LogFiles()) {
        const std::string text = ReadFile(file);
        SCOPED_TRACE(file.string());
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n');
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.ends_with(note)) {
                ++notes;
            } else {
                ASSERT_TRUE(line.ends_with(sentence)) << line;
            }
        }
    }
    EXPECT_GE(notes, 1u);
    EXPECT_FALSE(TemporaryLogLeft());
}

// A termination signal when the log folder has gone, or when the log's fixed name holds an older
// log: the older log stays, the buffered data stay in the temporary folder, and standard error
// says where.
TEST_F(DravikProgramTest, SigtermWhenTheLogCannotBeMovedNamesWhereTheDataWereLeft) {
    const fs::path logs = folder_.Path() / "logs";
    const fs::path log = logs / "packets.log";
    const fs::path document = Demo([&](CDocumentSettings& settings) { UseFixedLog(settings, logs); });
    for (const bool folderGone : {true, false}) {
        SCOPED_TRACE(folderGone ? "folder gone" : "older log");
        fs::create_directory(logs);
        const std::string older = "12:00:00 - an older log\n";
        std::ofstream(log) << older;
        const fs::path errors = folder_.Path() / "stderr.txt";
        const uintmax_t before = TemporaryLogSize();
        Program program({document.string()}, errors);
        // Packets are logged once the program's main loop runs, which is when a signal can end it.
        ASSERT_TRUE(WaitFor([&] { return TemporaryLogSize() > before; }));
        if (folderGone) {
            fs::remove_all(logs);
        }
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);

        if (!folderGone) {
            EXPECT_EQ(ReadFile(log), older);
        }
        const std::string said = ReadFile(errors);
        const std::string marker = "were left in \"";
        const size_t at = said.find(marker);
        ASSERT_NE(at, std::string::npos) << said;
        const size_t end = said.find('"', at + marker.size());
        ASSERT_NE(end, std::string::npos) << said;
        const fs::path left = said.substr(at + marker.size(), end - at - marker.size());
        EXPECT_TRUE(fs::equivalent(left.parent_path(), std::getenv("TMPDIR"))) << left;
        EXPECT_NE(said.find("\"" + log.string() + "\""), std::string::npos) << said;
        std::istringstream kept(ReadFile(left));
        std::string first;
        ASSERT_TRUE(std::getline(kept, first)) << left;
        EXPECT_TRUE(first.ends_with(" - The quick brown fox jumps over the lazy dog.")) << first;
        fs::remove(left);
        fs::remove_all(logs);
    }
}

TEST_F(DravikProgramTest, StartedMinimizedTheWindowIsIconifiedOrBehindTheTrayIconWhenATrayHostRuns) {
    // What a normal start shows: the window's size, and its upper left part (menus, tool bar, the
    // summary's caption and labels), where nothing changes from one start to the next.
    const auto upperLeft = [&](Window window) {
        const auto [left, top, right, bottom] = screen_.ClientArea(window);
        return screen_.Pixels(left, top, 190, 180);
    };
    const auto size = [&](Window window) {
        const auto [left, top, right, bottom] = screen_.ClientArea(window);
        return std::pair(right - left, bottom - top);
    };
    std::pair<int, int> normalSize;
    std::vector<unsigned long> normalUpperLeft;
    {
        Program program({Demo([](CDocumentSettings&) {}).string()});
        const Window frame = ShownDemoWindow();
        ASSERT_NE(frame, 0u);
        std::this_thread::sleep_for(1s);
        normalSize = size(frame);
        normalUpperLeft = upperLeft(frame);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
    }
    const struct {
        bool systemTray;
        bool trayHost;
        long state;
    } cases[] = {{false, false, 3}, {true, false, 3}, {false, true, 3}, {true, true, 0}};
    for (const auto& c : cases) {
        std::optional<Trayer> trayer;
        if (c.trayHost) {
            trayer.emplace(screen_);
        }
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            settings.Common.StartMinimized = 1;
            settings.Common.SystemTray = c.systemTray ? 1 : 0;
        });
        Program program({document.string()});
        const bool behindTheTray = c.systemTray && c.trayHost;
        // Behind the tray the window waits unshown, so it need not exist on the X server yet.
        const auto frameAsStarted = [&] {
            const Window frame = screen_.FindNamed("Demo.DKI - Calvaro Dravik");
            return behindTheTray
                       ? screen_.TrayIcon() != 0 && (frame == 0 || screen_.WmState(frame) == c.state)
                       : frame != 0 && screen_.WmState(frame) == c.state;
        };
        ASSERT_TRUE(WaitFor(frameAsStarted)) << "tray " << c.systemTray << " host " << c.trayHost;
        // Shown for a moment and hidden again is not what happens: the window stays as it started.
        std::this_thread::sleep_for(500ms);
        EXPECT_TRUE(frameAsStarted());
        if (behindTheTray) {
            screen_.Click(screen_.TrayIcon());
            Window frame = 0;
            ASSERT_TRUE(WaitFor([&] {
                frame = screen_.FindNamed("Demo.DKI - Calvaro Dravik");
                return frame != 0 && screen_.WmState(frame) == 1 && screen_.IsMapped(frame);
            }));
            EXPECT_TRUE(WaitFor([&] { return screen_.TrayIcon() == 0; }));
            // Back as after a normal start: its size, and its form neither shifted nor cut off.
            EXPECT_TRUE(WaitFor([&] { return size(frame) == normalSize; }))
                << size(frame).first << "x" << size(frame).second;
            EXPECT_TRUE(WaitFor([&] { return upperLeft(frame) == normalUpperLeft; }, 3s))
                << "the form is not shown as after a normal start";
        }
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
    }
}

// The user minimises the window through the window manager, by its title bar's button or as a
// task bar asks: with a tray host the window waits behind the tray icon until a click on the icon
// brings it back, as often as the user likes; without one it stays a plain minimised window.
TEST_F(DravikProgramTest, MinimisedThroughTheWindowManagerTheWindowWaitsBehindTheTrayIconOrOnTheTaskBar) {
    const struct {
        const char* way;
        std::function<bool(Window)> minimise;
    } ways[] = {
        {"title bar", [&](Window frame) { return screen_.ClickIconifyButton(frame); }},
        {"request",
         [&](Window frame) {
             screen_.RequestIconify(frame);
             return true;
         }},
    };
    for (const bool trayHost : {true, false}) {
        std::optional<Trayer> trayer;
        if (trayHost) {
            trayer.emplace(screen_);
        }
        const fs::path document = Demo([](CDocumentSettings& settings) { settings.Common.SystemTray = 1; });
        Program program({document.string()});
        const Window frame = ShownDemoWindow();
        ASSERT_NE(frame, 0u);
        // Twice each way: a window that came back minimises as it did the first time.
        for (int round = 0; round < 2; ++round) {
            for (const auto& way : ways) {
                SCOPED_TRACE(testing::Message()
                             << "tray host " << trayHost << ", " << way.way << ", round " << round);
                ASSERT_TRUE(way.minimise(frame));
                if (trayHost) {
                    Window icon = 0;
                    ASSERT_TRUE(WaitFor([&] { return (icon = screen_.TrayIcon()) != 0; }));
                    // The icon may show before the window manager has taken the window off.
                    EXPECT_TRUE(
                        WaitFor([&] { return screen_.WmState(frame) == 0 && !screen_.IsMapped(frame); }));
                    screen_.Click(icon);
                    EXPECT_TRUE(WaitFor([&] { return screen_.TrayIcon() == 0; }));
                } else {
                    ASSERT_TRUE(WaitFor([&] { return screen_.WmState(frame) == 3; }));
                    std::this_thread::sleep_for(500ms);
                    EXPECT_EQ(screen_.WmState(frame), 3);
                    screen_.RequestActivate(frame);
                }
                ASSERT_TRUE(WaitFor([&] { return screen_.WmState(frame) == 1 && screen_.IsMapped(frame); }));
                // Back for good, not minimised again a moment later.
                std::this_thread::sleep_for(500ms);
                EXPECT_EQ(screen_.WmState(frame), 1);
                EXPECT_TRUE(screen_.IsMapped(frame));
            }
        }
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
    }
}

// Stopped from the tray icon's menu while packets animate the icon: once the animation is over
// the icon shows the stopped state, not the running one.
TEST_F(DravikProgramTest, StoppedFromTheTrayMenuTheIconShowsTheStoppedState) {
    Trayer trayer(screen_);
    const fs::path document = Demo([](CDocumentSettings& settings) { settings.Common.SystemTray = 1; });
    Program program({document.string()});
    const Window frame = ShownDemoWindow();
    ASSERT_NE(frame, 0u);
    screen_.RequestIconify(frame);
    Window icon = 0;
    ASSERT_TRUE(WaitFor([&] { return (icon = screen_.TrayIcon()) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return screen_.CentrePixelOf(icon) == kRunningIconColour; }));

    // "St&op" in the icon's menu, by its mnemonic.
    screen_.RightClick(icon);
    ASSERT_TRUE(WaitFor([&] {
        screen_.Press(XK_o);
        return WaitFor([&] { return screen_.CentrePixelOf(icon) == kStoppedIconColour; }, 1s);
    }));
    // An animation ends within two seconds of its start.
    std::this_thread::sleep_for(2500ms);
    EXPECT_EQ(screen_.CentrePixelOf(icon), kStoppedIconColour);
}

TEST_F(DravikProgramTest, SigtermWhileADialogIsOpenEndsOnceTheDialogHasEnded) {
    const fs::path document = Demo([](CDocumentSettings& settings) { settings.Common.AutoStart = 0; });
    Program program({document.string()});
    ASSERT_NE(screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle), 0u);
    // Ctrl+O opens the file dialog: a second window of the program.
    ASSERT_TRUE(WaitFor([&] {
        if (screen_.WindowsOf(program.Pid()).size() >= 2) {
            return true;
        }
        screen_.PressWithControl(XK_o);
        std::this_thread::sleep_for(300ms);
        return screen_.WindowsOf(program.Pid()).size() >= 2;
    }));
    program.Signal(SIGTERM);
    EXPECT_FALSE(program.Wait(1s).has_value());
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
        screen_.Press(XK_Escape);
        status = program.Wait(500ms);
    }
    EXPECT_EQ(status, 0);
}

// A signal while a message box is open (the program's own, a script's, the question of the
// window's close) takes effect once the operator has closed it: the window does not go from under
// the box, and then the program ends as Exit does, OnStop included, with status 0.
TEST_F(DravikProgramTest, ASignalWhileAMessageBoxIsOpenTakesEffectOnceTheBoxIsClosed) {
    const fs::path notes = folder_.Path() / "notes.txt";
    const struct {
        const char* box;
        int signal;
        // OnData, and what opens the box from outside once the window shows.
        const char* onData;
        std::function<void(Window)> open;
        // The answer that closes the box, with Alt when asked.
        KeySym answer;
        bool withAlt;
    } cases[] = {
        {"the documentation could not be opened", SIGTERM, "", [&](Window) { screen_.Press(XK_F1); },
         XK_Return, false},
        {"the script's MessageBox", SIGINT, "if (!asked) {\n  asked = true;\n  MessageBox(DATA);\n}",
         [](Window) {}, XK_Return, false},
        {"the question of the window's close, answered No", SIGHUP, "",
         [&](Window frame) { screen_.RequestClose(frame); }, XK_n, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        fs::remove(notes);
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            UseScripts(settings, NoteFunction(notes) + "var asked = false;", c.onData, "Note('stop');");
        });
        Program program({document.string()});
        const Window frame = ShownDemoWindow();
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(WaitFor([&] {
            if (screen_.WindowOf(program.Pid(), "Calvaro Dravik") == 0) {
                c.open(frame);
            }
            return WaitFor([&] { return screen_.WindowOf(program.Pid(), "Calvaro Dravik") != 0; }, 1s);
        }));
        program.Signal(c.signal);
        EXPECT_FALSE(program.Wait(1s).has_value());
        EXPECT_EQ(screen_.WindowOf(program.Pid(), "Demo.DKI - Calvaro Dravik"), frame);
        ASSERT_NE(screen_.WindowOf(program.Pid(), "Calvaro Dravik"), 0u);
        EXPECT_EQ(ReadFile(notes), "");

        std::optional<int> status;
        for (int attempt = 0; attempt < 20 && !status; ++attempt) {
            if (screen_.WindowOf(program.Pid(), "Calvaro Dravik") != 0) {
                screen_.Press(c.answer, c.withAlt);
            }
            status = program.Wait(500ms);
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ReadFile(notes), "stop\n");
    }
}

// A signal stops the acquisition as Exit does: OnStop runs (here it writes a last note), and one
// that never returns is cut short as a looping packet handler is, so the program still ends.
TEST_F(DravikProgramTest, ASignalRunsOnStopAndEndsTheProgramAlsoWhenOnStopNeverReturns) {
    const fs::path notes = folder_.Path() / "notes.txt";
    for (const char* onStop : {"Note('stop');", "Note('stop');\nwhile (true) {}"}) {
        SCOPED_TRACE(onStop);
        fs::remove(notes);
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            UseScripts(settings, NoteFunction(notes) + "var seen = false;",
                       "if (!seen) {\n  seen = true;\n  Note('data');\n}", onStop);
        });
        Program program({document.string()});
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == "data\n"; })) << ReadFile(notes);
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
        EXPECT_EQ(ReadFile(notes), "data\nstop\n");
    }
}

// A script blocked in WriteToDevice without a time-out (the peer reads nothing) ends at a signal,
// over TCP and over a serial line, and the program ends with status 0.
TEST_F(DravikProgramTest, ASignalEndsAScriptBlockedInAWriteWithoutTimeOut) {
    const auto script = [](CDocumentSettings& settings) {
        settings.Varnex.Delimiter = "\\x0d\\x0a";
        settings.Varnex.Recover = 0;
        settings.Varnex.ConnectionRetries = 0;
        settings.Common.AutoStart = 1;
        // Far more than the socket's or the line's buffers take.
        UseScripts(settings, "var written = false;\nvar block = 'x'.repeat(16 * 1024 * 1024);",
                   "if (!written) {\n  written = true;\n  WriteToDevice(block, -1);\n}", "");
    };
    {
        SCOPED_TRACE("TCP");
        TcpPeer peer;
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            settings.Varnex.IOType = 5;
            settings.Varnex.Host = "127.0.0.1";
            settings.Varnex.Service = std::to_string(peer.Port()).c_str();
            script(settings);
        });
        Program program({document.string()});
        ASSERT_TRUE(peer.Accept(10s));
        peer.Send("go\r\n");
        ASSERT_TRUE(WaitFor([&] { return peer.Queued() > 0; }));
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
    }
    {
        SCOPED_TRACE("serial line");
        CPseudoTerminal line;
        const fs::path links = platform::DeviceLinkFolder();
        fs::create_directories(links);
        fs::remove(links / "com9");
        fs::create_symlink(line.SlavePath(), links / "com9");
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            settings.Varnex.IOType = 3;
            settings.Varnex.COMPort = 9;
            script(settings);
        });
        Program program({document.string()});
        ASSERT_TRUE(ShownDemoWindow() != 0);
        line.Send("go\r\n");
        ASSERT_EQ(line.Receive(1), "x");
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
        fs::remove(links / "com9");
    }
}

TEST_F(DravikProgramTest, CtrlSSavesTheDocumentItWasStartedOnInPlace) {
    const fs::path document = Demo([](CDocumentSettings& settings) { settings.Common.AutoStart = 0; });
    // A comment that the program's own writing does not keep: gone once the file is written again.
    std::ofstream(document, std::ios::app) << "<!-- as the test wrote it -->\n";
    const auto rewritten = [&] {
        return ReadFile(document).find("as the test wrote it") == std::string::npos;
    };
    Program program({document.string()});
    ASSERT_NE(screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle), 0u);
    ASSERT_TRUE(WaitFor([&] {
        if (!rewritten()) {
            screen_.PressWithControl(XK_s);
            std::this_thread::sleep_for(300ms);
        }
        return rewritten();
    }));
    // No file dialog came up on the way: the window is the program's only one.
    EXPECT_EQ(screen_.WindowsOf(program.Pid()).size(), 1u);
    CDocumentSettings saved;
    plx::CErrorInfo error;
    EXPECT_EQ(configuration_file::Read(document.c_str(), saved, error),
              configuration_file::ReadResult::Loaded);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}

// The TCP/IP settings of a document typed into the Interface dialog from the keyboard alone and
// saved with Ctrl+S: a blank the moment the dialog shows keeps TCP/IP, Alt+H reaches the host, Tab
// the port, the Keep-Alive check box and its interval; opened again, Alt+K unticks Keep-Alive.
TEST_F(DravikProgramTest, TheTcpSettingsAreTypedIntoTheInterfaceDialogAndSaved) {
    const fs::path document = Demo([](CDocumentSettings& settings) {
        settings.Common.AutoStart = 0;
        settings.Varnex.IOType = 5;
        settings.Varnex.KeepAlive = 0;
        settings.Varnex.KeepAliveTime = 60000;
    });
    Program program({document.string()});
    const Window frame = FrameWithTheKeyboard(program);
    ASSERT_NE(frame, 0u);

    ASSERT_NE(OpenInterface(program), 0u);
    screen_.Press(XK_space);
    screen_.Press(XK_h, true);
    Type("h1");
    screen_.Press(XK_Tab);
    Type("7001");
    screen_.Press(XK_Tab);
    screen_.Press(XK_space);
    screen_.Press(XK_Tab);
    Type("5000");
    CVarnexSettings saved = SaveAndRead(
        frame, document, [](const CVarnexSettings& varnex) { return varnex.KeepAliveTime == 5000; });
    EXPECT_EQ(saved.IOType, 5);
    EXPECT_STREQ(saved.Host.c_str(), "h1");
    EXPECT_STREQ(saved.Service.c_str(), "7001");
    EXPECT_EQ(saved.KeepAlive, 1);
    EXPECT_EQ(saved.KeepAliveTime, 5000);

    ASSERT_NE(OpenInterface(program), 0u);
    screen_.Press(XK_k, true);
    saved = SaveAndRead(frame, document, [](const CVarnexSettings& varnex) { return varnex.KeepAlive == 0; });
    EXPECT_EQ(saved.KeepAlive, 0);
    EXPECT_EQ(saved.IOType, 5);
    EXPECT_EQ(saved.KeepAliveTime, 5000);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}

// Use Keep-Alive ticked in a TCP/IP document whose stored interval is 0, then Return and Ctrl+S:
// the range message comes and the dialog stays open with the focus on the interval, which the
// digits typed next go into; the document is saved with the interval typed, never with Keep-Alive
// on and the interval 0.
TEST_F(DravikProgramTest, ATickedKeepAliveRefusesTheStoredIntervalZeroUntilOneIsTyped) {
    const fs::path document = Demo([](CDocumentSettings& settings) {
        settings.Common.AutoStart = 0;
        settings.Varnex.IOType = 5;
        settings.Varnex.KeepAlive = 0;
        settings.Varnex.KeepAliveTime = 0;
    });
    Program program({document.string()});
    const Window frame = FrameWithTheKeyboard(program);
    ASSERT_NE(frame, 0u);

    const Window dialog = OpenInterface(program);
    ASSERT_NE(dialog, 0u);
    screen_.Press(XK_k, true);
    screen_.Press(XK_Return);
    screen_.PressWithControl(XK_s);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] {
        box = screen_.WindowOf(program.Pid(), kBoxTitle);
        return box != 0 && screen_.HasKeyboard(box);
    })) << "no message";
    EXPECT_EQ(screen_.WindowOf(program.Pid(), "Interface"), dialog);
    screen_.Press(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return screen_.WindowOf(program.Pid(), kBoxTitle) == 0; }));
    ASSERT_TRUE(WaitFor([&] { return screen_.HasKeyboard(dialog); })) << "the dialog did not stay open";
    Type("30000");
    const CVarnexSettings saved =
        SaveAndRead(frame, document, [](const CVarnexSettings& varnex) { return varnex.KeepAlive == 1; });
    EXPECT_EQ(saved.KeepAliveTime, 30000);
    EXPECT_EQ(saved.IOType, 5);

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}

TEST_F(DravikProgramTest, SwitchesThatNeedNoWindowEndAtOnceWithTheirStatus) {
    const struct {
        std::vector<std::string> arguments;
        int status;
    } cases[] = {{{"-Embedding"}, 0}, {{"/Automation"}, 0}, {{"/p", "x.DKI"}, 2}, {{"-dde"}, 2}};
    for (const auto& c : cases) {
        Program program(c.arguments);
        EXPECT_EQ(program.Wait(10s), c.status) << c.arguments.front();
        EXPECT_TRUE(screen_.WindowsOf(program.Pid()).empty());
    }
}

// One failure, one message: the box names the file and the parser's reason, with no empty line
// after it, and the program ends once it is closed. A name without ".DKI" is read all the same.
TEST_F(DravikProgramTest, ADocumentThatCannotBeReadIsNamedWithTheReasonInOneMessageAndEndsTheStart) {
    for (const char* name : {"notes.DKI", "notes.txt"}) {
        SCOPED_TRACE(name);
        const fs::path document = folder_.Path() / name;
        std::ofstream(document) << "not a configuration";
        const fs::path errors = folder_.Path() / "stderr.txt";
        Program program({document.string()}, errors);
        const std::string told = "dravik: The configuration file \"" + document.string() +
                                 "\" could not be read: Start tag expected, '<' not found\n";
        std::set<Window> boxes;
        std::string text;
        std::optional<int> status;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (!status && std::chrono::steady_clock::now() < end) {
            for (const Window window : screen_.WindowsOf(program.Pid())) {
                if (!screen_.NameOf(window).starts_with("Calvaro Dravik") || !screen_.IsMapped(window) ||
                    !boxes.insert(window).second) {
                    continue;
                }
                // The box's labels can be selected: Tab moves there from the button and selects the
                // text, as the operator would to copy it.
                for (int step = 0; step < 3 && text.find("could not") == std::string::npos; ++step) {
                    screen_.Press(XK_Tab);
                    WaitFor(
                        [&] {
                            text = screen_.SelectedText();
                            return text.find("could not") != std::string::npos;
                        },
                        2s);
                }
                // A start with nobody at the screen has the message on stderr while the box waits.
                EXPECT_NE(ReadFile(errors).find(told), std::string::npos) << ReadFile(errors);
                // Closed as its title bar's close button does, wherever the focus is.
                screen_.RequestClose(window);
            }
            status = program.Wait(250ms);
        }
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(text, "The configuration file \"" + document.string() +
                            "\" could not be read:\nStart tag expected, '<' not found");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ReadFile(errors), told + "dravik: the configuration file \"" + document.string() +
                                        "\" could not be opened\n");
    }
}

// Starts of the program at the same moment (a session that restores several windows) each
// register the file type, and each succeeds.
TEST_F(DravikProgramTest, ManyRegistrationsAtOnceAllSucceed) {
    constexpr int kRuns = 50;
    std::vector<std::unique_ptr<Program>> runs;
    for (int run = 0; run < kRuns; ++run) {
        runs.push_back(std::make_unique<Program>(std::vector<std::string>{"/Register"}));
    }
    int succeeded = 0;
    for (auto& run : runs) {
        succeeded += run->Wait(120s) == 0 ? 1 : 0;
    }
    EXPECT_EQ(succeeded, kRuns);
    const fs::path applications = fs::path(std::getenv("XDG_DATA_HOME")) / "applications";
    EXPECT_NE(ReadFile(applications / "dravik.desktop").find("Exec="), std::string::npos);
    for (const auto& entry : fs::directory_iterator(applications)) {
        EXPECT_FALSE(entry.path().filename().string().starts_with("dravik.desktop."))
            << "temporary file left: " << entry.path();
    }
}

TEST_F(DravikProgramTest, RegisterAndUnregisterTheFileTypeForThisUser) {
    const fs::path entry = fs::path(std::getenv("XDG_DATA_HOME")) / "applications" / "dravik.desktop";
    Program registration({"/Register"});
    ASSERT_EQ(registration.Wait(30s), 0);
    EXPECT_NE(ReadFile(entry).find(std::string("Exec=\"") + fs::canonical(DRAVIK_BINARY).string() + "\" %f"),
              std::string::npos);

    // The desktop's own tools now know the type and its program.
    const fs::path sample = folder_.Path() / "sample.DKI";
    std::ofstream(sample) << ReadFile(DEMO_DOCUMENT);
    EXPECT_NE(CommandOutput("gio info -a standard::content-type " + sample.string() + " 2>&1")
                  .find("application/x-dravik-document"),
              std::string::npos);
    EXPECT_NE(CommandOutput("gio mime application/x-dravik-document 2>&1").find("dravik.desktop"),
              std::string::npos);

    platform::Registry().SetString("Software\\Calvaro\\Dravik\\2.0\\Recent File List", "File1", "/x.DKI");
    Program removal({"/Unregister"});
    ASSERT_EQ(removal.Wait(30s), 0);
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_FALSE(platform::Registry().KeyExists("Software\\Calvaro\\Dravik\\2.0"));
    EXPECT_EQ(CommandOutput("gio info -a standard::content-type " + sample.string() + " 2>&1")
                  .find("application/x-dravik-document"),
              std::string::npos);
}

// A backlog of 1000 lines for an OnData script that takes 20 ms a packet, from a peer that closes
// after sending and from one that stays connected. While the script works it off, a window laid
// over the program's and taken away leaves no mark (the window repaints), and the operator's click
// on Stop ends the acquisition within the bound: the OnStop script runs having seen only part of
// the backlog, the connection is closed, and no click is taken again later (no new connection).
TEST_F(DravikProgramTest, StopDuringABacklogForASlowScriptEndsTheAcquisitionAtOnceAndTheWindowRepaints) {
    constexpr int kLines = 1000;
    // The two seconds the stop gives the backlog, with room for a loaded machine; before this was
    // kept, the stop took the whole backlog, some 20 s.
    constexpr auto kStopBound = 4s;
    for (const bool peerCloses : {true, false}) {
        SCOPED_TRACE(peerCloses ? "the peer closes" : "the peer stays connected");
        TcpPeer peer;
        const fs::path notes = folder_.Path() / "notes.txt";
        fs::remove(notes);
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            UseLinePeer(settings, peer);
            settings.Varnex.Recover = 0;
            settings.Varnex.ConnectionRetries = 0;
            settings.Common.AutoStart = 1;
            UseScripts(settings, NoteFunction(notes) + "var count = 0;",
                       "count++;\n"
                       "if (count == 1) Note('first');\n"
                       "var busyUntil = Date.now() + 20;\n"
                       "while (Date.now() < busyUntil) {}",
                       "Note('stop ' + count);");
        });
        Program program({document.string()});
        const Window frame = ShownDemoWindow();
        ASSERT_NE(frame, 0u);
        ASSERT_TRUE(peer.Accept(10s));
        std::string lines;
        for (int line = 0; line < kLines; ++line) {
            lines += "line " + std::to_string(line) + "\r\n";
        }
        peer.Send(lines);
        if (peerCloses) {
            peer.CloseSending();
        }
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == "first\n"; }));
        std::this_thread::sleep_for(1s);

        // A window comes and goes over the tool bar's first buttons.
        EXPECT_TRUE(screen_.RepaintsToolBarAfterACover(frame)) << "the window was not repainted";

        const auto clicked = std::chrono::steady_clock::now();
        ASSERT_TRUE(screen_.ClickStartButton(frame)) << "no button found";
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes).find("stop ") != std::string::npos; }, kStopBound))
            << ReadFile(notes);
        const auto stopped = std::chrono::steady_clock::now() - clicked;
        if (!peerCloses) {
            EXPECT_TRUE(peer.SeesClose(500ms)) << "the connection stays open";
        }
        std::cout << "stop took " << std::chrono::duration_cast<std::chrono::milliseconds>(stopped).count()
                  << " ms\n";
        const std::string seen = ReadFile(notes).substr(std::string("first\nstop ").size());
        EXPECT_LT(std::stoi(seen), kLines) << "the whole backlog ran before the stop";
        // No click is taken again: nothing starts a new connection.
        EXPECT_FALSE(peer.Accept(1500ms)) << "the acquisition started again";

        screen_.RequestClose(frame);
        EXPECT_EQ(program.Wait(10s), 0);
    }
}

// A TCP client document whose peer greets: it sends its lines the instant it accepts, before the
// program has started its scripts. Each line reaches OnData after OnStart, in order, at the start
// at load and at every restart after the peer has gone (Recover), in several runs of the program.
TEST_F(DravikProgramTest, LinesAPeerSendsAsItAcceptsReachOnDataAtEveryStartAndRestart) {
    constexpr int kRuns = 4;
    constexpr int kConnections = 5;
    constexpr int kLines = 5;
    const fs::path notes = folder_.Path() / "notes.txt";
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        TcpPeer peer;
        fs::remove(notes);
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            UseLinePeer(settings, peer);
            settings.Varnex.Recover = 1;
            settings.Varnex.ConnectionRetries = 3;
            settings.Varnex.ConnectionRetryDelay = 100;
            // What the connector did, for a run that fails.
            settings.Varnex.TraceLevel = 3;
            settings.Common.AutoStart = 1;
            UseScripts(settings, NoteFunction(notes), "Note(DATA);", "Note('stop');");
            settings.JavaScript.OnStart = "Note('start');";
        });
        Program program({document.string()});
        std::string expected;
        for (int connection = 0; connection < kConnections; ++connection) {
            ASSERT_TRUE(peer.Accept(10s))
                << "connection " << connection << ": " << ReadFile(notes) << "the connector's trace:\n"
                << ReadFile(fs::path(std::getenv("TMPDIR")) / "Varnex.log");
            std::string lines;
            expected += "start\n";
            for (int line = 0; line < kLines; ++line) {
                const std::string text = "c" + std::to_string(connection) + " l" + std::to_string(line);
                lines += text + "\r\n";
                expected += text + "\n";
            }
            peer.Send(lines);
            ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == expected; }))
                << "connection " << connection << ":\n"
                << ReadFile(notes);
            // The peer goes; the program stops and connects again.
            peer.CloseSending();
            expected += "stop\n";
        }
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(10s), 0);
    }
}

// The operator closes while the peer floods. Packets keep coming during the stop question and while
// OnStop waits in a dialog of its own; the log then holds every line that came, in order, OnData
// saw them from the first until the stop began, and the program's end tells on stderr how many of
// the logged lines OnData did not get.
TEST_F(DravikProgramTest, AStopDuringAFloodLogsEveryLineAndTellsHowManyOnDataDidNotGet) {
    TcpPeer peer;
    const fs::path notes = folder_.Path() / "notes.txt";
    const fs::path log = folder_.Path() / "packets.log";
    // The connector's trace: each packet it hands to the program ends a line of its own.
    const fs::path trace = fs::path(std::getenv("TMPDIR")) / "Varnex.log";
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        UseLinePeer(settings, peer);
        settings.Varnex.Recover = 0;
        settings.Varnex.ConnectionRetries = 0;
        settings.Varnex.TraceLevel = 3;
        settings.Common.AutoStart = 1;
        UseFixedLog(settings, folder_.Path());
        UseScripts(settings, NoteFunction(notes), "Note(DATA);",
                   "InputBox('Last words', 'Stopping');\nNote('stop');");
    });
    const fs::path errors = folder_.Path() / "stderr.txt";
    Program program({document.string()}, errors);
    const Window frame = ShownDemoWindow();
    ASSERT_NE(frame, 0u);
    ASSERT_TRUE(peer.Accept(10s));
    LineFlood flood(peer);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes).size() > 1000; }));

    // The close box asks the stop question (the log holds data); Yes, and OnStop's box comes.
    screen_.RequestClose(frame);
    Window lastWords = 0;
    for (int attempt = 0; attempt < 20 && lastWords == 0; ++attempt) {
        if (screen_.WindowOf(program.Pid(), "Calvaro Dravik") != 0) {
            screen_.Press(XK_y, true);
        }
        WaitFor([&] { return (lastWords = screen_.WindowOf(program.Pid(), "Last words")) != 0; }, 500ms);
    }
    ASSERT_NE(lastWords, 0u) << "OnStop's box did not come";
    // Packets reach the program while the box is open.
    const auto tracedBefore = static_cast<std::streamoff>(fs::file_size(trace));
    ASSERT_TRUE(WaitFor([&] {
        std::ifstream in(trace, std::ios::binary);
        in.seekg(tracedBefore);
        for (std::string line; std::getline(in, line);) {
            if (line.find("CConnector::DataReceived -->") != std::string::npos) {
                return true;
            }
        }
        return false;
    }));
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
        // Escape cancels the box (its text field takes Return as a line break).
        screen_.RequestActivate(lastWords);
        screen_.Press(XK_Escape);
        status = program.Wait(500ms);
    }
    ASSERT_EQ(status, 0);

    const std::vector<std::string> logged = LoggedPackets(log);
    std::vector<std::string> seen = LinesOf(ReadFile(notes));
    ASSERT_GT(seen.size(), 100u);
    EXPECT_EQ(seen.front(), "f0");
    // OnStop's own note, once its box had gone.
    EXPECT_EQ(seen.back(), "stop");
    seen.pop_back();
    for (size_t i = 0; i < logged.size(); ++i) {
        ASSERT_EQ(logged[i], "f" + std::to_string(i)) << "the log's line " << i;
    }
    ASSERT_LE(seen.size(), logged.size());
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), logged.begin()))
        << "OnData saw other lines than the log";
    const std::string told = ReadFile(errors);
    const size_t said = told.find("dravik: OnData did not get ");
    ASSERT_NE(said, std::string::npos) << told;
    size_t missed = 0;
    ASSERT_EQ(std::sscanf(told.c_str() + said, "dravik: OnData did not get %zu", &missed), 1) << told;
    EXPECT_EQ(seen.size() + missed, logged.size()) << told;
}

} // namespace
