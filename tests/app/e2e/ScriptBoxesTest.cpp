// A script's MessageBox and InputBox in the built program, as a separate process under its own
// Xvfb with openbox: a box asked for once a termination signal came, and a box asked for while the
// window waits behind the tray icon, which trayer holds.
#include <gtest/gtest.h>

#include "app/document/ConfigurationFile.h"
#include "platform/x11/WindowActivation.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/X11WindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <spawn.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = 10s) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return done();
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program on a document, killed if the test leaves it running.
class Program {
public:
    explicit Program(const fs::path& document) {
        std::string binary = DRAVIK_BINARY;
        std::string argument = document.string();
        char* argv[] = {binary.data(), argument.data(), nullptr};
        EXPECT_EQ(posix_spawn(&pid_, DRAVIK_BINARY, nullptr, nullptr, argv, environ), 0);
    }
    ~Program() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            Wait(5s);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Signal(int signal) const { kill(pid_, signal); }
    // The exit status, once the program ended within `bound`.
    std::optional<int> Wait(std::chrono::milliseconds bound) {
        WaitFor(
            [&] {
                int status = 0;
                if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                }
                return status_.has_value();
            },
            bound);
        return status_;
    }

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// What the X server shows: the program's windows, the tray host's icon, and the user's keys and
// clicks through XTest.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {
        EXPECT_NE(display_, nullptr);
        // Windows come and go while the tree is walked: a request about one that has gone fails,
        // which must not end the test.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() { XCloseDisplay(display_); }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // A window the window manager shows (mapped, in its client list) with that title; 0 for none.
    Window Shown(const std::string& title) {
        for (const Window window : ClientList()) {
            if (TitleOf(window) == title && IsMapped(window)) {
                return window;
            }
        }
        return 0;
    }
    // A window named `title` anywhere in the tree, shown or not; 0 for none.
    Window Named(const std::string& title) {
        return testing_support::FindWindowNamed(display_, DefaultRootWindow(display_), title);
    }
    bool IsMapped(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
    }
    // Neither shown nor minimised (which a task bar would show): unmapped, with no window manager
    // state or the withdrawn one.
    bool IsWithdrawn(Window window) {
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        long state = WithdrawnState;
        if (XGetWindowProperty(display_, window, wmState, 0, 2, False, wmState, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && count >= 1) {
            state = *reinterpret_cast<const long*>(data);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return state == WithdrawnState && !IsMapped(window);
    }
    // The icon the tray host (trayer's window "panel") embeds; 0 for none.
    Window TrayIcon() {
        const Window panel = Named("panel");
        return panel == 0 ? 0 : testing_support::EmbeddedIconOf(display_, panel);
    }
    void Minimize(Window window) { platform::x11::MinimizeWindow(display_, window); }
    void Press(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }
    void Click(Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display_, window, &attributes);
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display_, window, DefaultRootWindow(display_), attributes.width / 2,
                              attributes.height / 2, &x, &y, &child);
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display_, 1, True, CurrentTime);
        XTestFakeButtonEvent(display_, 1, False, CurrentTime);
        XSync(display_, False);
    }

private:
    std::vector<Window> ClientList() {
        std::vector<Window> windows;
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_),
                               XInternAtom(display_, "_NET_CLIENT_LIST", False), 0, 4096, False, XA_WINDOW,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr) {
            const auto* ids = reinterpret_cast<const unsigned long*>(data);
            windows.assign(ids, ids + count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return windows;
    }
    std::string TitleOf(Window window) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string title;
        if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False), 0, 1024, False,
                               XInternAtom(display_, "UTF8_STRING", False), &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr) {
            title.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return title;
    }

    Display* display_;
};

// A tray host (trayer) on the display while the object lives.
class Trayer {
public:
    explicit Trayer(Screen& screen) {
        const char* argv[] = {"trayer", "--edge", "bottom", "--height", "28", nullptr};
        EXPECT_EQ(posix_spawnp(&pid_, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
        EXPECT_TRUE(WaitFor([&] { return screen.Named("panel") != 0; }));
    }
    ~Trayer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    Trayer(const Trayer&) = delete;
    Trayer& operator=(const Trayer&) = delete;

private:
    pid_t pid_ = -1;
};

constexpr const char* kMainWindowTitle = "Demo.DKI - Calvaro Dravik";
// The caption of the program's message boxes.
constexpr const char* kBoxTitle = "Calvaro Dravik";

class ScriptBoxesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string(REGSVR_BINARY) + " " + VARNEX_LIBRARY + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The demo document (its test device sends a sentence every second) with these scripts, OnData
    // noting its first packet, and `change` made to it, as a file of the test's folder.
    fs::path Demo(const std::string& onStop, const std::string& onHotkey,
                  const std::function<void(CDocumentSettings&)>& change = {}) {
        CDocumentSettings settings;
        plx::CErrorInfo error;
        EXPECT_EQ(configuration_file::Read(DEMO_DOCUMENT, settings, error),
                  configuration_file::ReadResult::Loaded);
        settings.JavaScript.Enabled = 1;
        const std::string global = "var seen = false;\n"
                                   "function Note(text) {\n"
                                   "  var file = new ZFile();\n"
                                   "  file.Open('" +
                                   notes_.string() +
                                   "', 'a');\n"
                                   "  file.Write(text + '\\n');\n"
                                   "  file.Close();\n"
                                   "}\n";
        settings.JavaScript.Global = global.c_str();
        settings.JavaScript.OnStart = "";
        settings.JavaScript.OnData = "if (!seen) {\n  seen = true;\n  Note('data');\n}";
        settings.JavaScript.OnStop = onStop.c_str();
        settings.JavaScript.OnHotkey = onHotkey.c_str();
        settings.JavaScript.OnTimer = "";
        if (change) {
            change(settings);
        }
        const fs::path path = folder_.Path() / "Demo.DKI";
        EXPECT_EQ(configuration_file::Write(path.c_str(), settings, error), 0);
        return path;
    }

    testing_support::ScopedTempDir folder_;
    fs::path notes_ = folder_.Path() / "notes.txt";
    Screen screen_;
};

} // namespace

// The session is ending and nobody may be there to answer: a box that OnStop asks for after the
// signal is not shown and answers at once as if cancelled, so the program ends within seconds.
TEST_F(ScriptBoxesTest, BoxesAskedForAfterATerminationSignalAnswerAtOnceAsCancelled) {
    const struct {
        const char* call;
        const char* answer;
    } boxes[] = {
        {"MessageBox('OK')", "1"},
        {"MessageBox('OK, Cancel', MB_OKCANCEL)", "2"},
        {"MessageBox('Abort, Retry, Ignore', MB_ABORTRETRYIGNORE)", "3"},
        {"MessageBox('Yes, No, Cancel', MB_YESNOCANCEL | MB_DEFBUTTON1)", "2"},
        {"MessageBox('Yes, No', MB_YESNO | MB_ICONQUESTION)", "7"},
        {"MessageBox('Retry, Cancel', MB_RETRYCANCEL)", "2"},
        {"InputBox('Text', 'Any text')", "null"},
        {"InputBox('Number', 'From 0 to 10', LONG, 0, 10)", "null"},
    };
    // One note for all: the engine cuts a handler short a moment after the signal.
    std::string calls;
    std::string answers;
    for (const auto& box : boxes) {
        calls += std::string(calls.empty() ? "" : ", ") + box.call;
        answers += std::string(answers.empty() ? "" : " ") + box.answer;
    }
    Program program(Demo("Note([" + calls + "].map(String).join(' '));", ""));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == "data\n"; })) << ReadFile(notes_);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5s), 0);
    EXPECT_EQ(ReadFile(notes_), "data\n" + answers + "\n");
}

// A box the hot key's script asks for while the window waits behind the tray icon shows on its
// own: the window stays behind the icon, as it went, until the icon is clicked.
TEST_F(ScriptBoxesTest, ABoxAskedForWhileTheWindowIsBehindTheTrayIconLeavesTheWindowThere) {
    Trayer trayer(screen_);
    Program program(
        Demo("", "Note('hot key ' + MessageBox('Hot key', MB_YESNO));", [](CDocumentSettings& settings) {
            settings.Common.SystemTray = 1;
            settings.HotKey.Enabled = 1;
            settings.HotKey.VKey = 120; // F9
            settings.HotKey.KeyModifierFlags = 0;
        }));
    Window frame = 0;
    ASSERT_TRUE(WaitFor([&] { return (frame = screen_.Shown(kMainWindowTitle)) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == "data\n"; })) << ReadFile(notes_);
    screen_.Minimize(frame);
    const auto behindTheIcon = [&] { return screen_.IsWithdrawn(frame) && screen_.TrayIcon() != 0; };
    ASSERT_TRUE(WaitFor(behindTheIcon));

    screen_.Press(XK_F9);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    EXPECT_TRUE(behindTheIcon());
    // Yes, the box's default button; the box goes once its answer is noted.
    ASSERT_TRUE(WaitFor([&] {
        if (screen_.Shown(kBoxTitle) != 0) {
            screen_.Press(XK_Return);
        }
        return WaitFor([&] { return ReadFile(notes_) == "data\nhot key 6\n"; }, 500ms);
    })) << ReadFile(notes_);
    EXPECT_TRUE(behindTheIcon());

    screen_.Click(screen_.TrayIcon());
    EXPECT_TRUE(WaitFor([&] { return screen_.IsMapped(frame) && screen_.TrayIcon() == 0; }));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
}
