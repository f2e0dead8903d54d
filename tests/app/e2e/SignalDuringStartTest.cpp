// A termination signal while the program is still starting: the document starts its acquisition at
// load, so the connection, OnStart, the packets that came meanwhile and any box a script opens all
// run before the program's main loop. The built program under its own Xvfb with a window manager.
#include <gtest/gtest.h>

#include "app/document/ConfigurationFile.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/X11WindowTree.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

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

// The program on `document` as a child process, killed if the test leaves it running.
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

    pid_t Pid() const { return pid_; }
    // The exit status (128 + the signal for a program a signal ended), once it ended within `bound`.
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

// A TCP peer on 127.0.0.1 that greets: it sends its lines the moment it accepts the program.
class GreetingPeer {
public:
    GreetingPeer() : listener_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~GreetingPeer() {
        for (const int fd : {connection_, listener_}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    GreetingPeer(const GreetingPeer&) = delete;
    GreetingPeer& operator=(const GreetingPeer&) = delete;

    int Port() const { return port_; }
    // True when the program connected within `bound` and took the lines.
    bool AcceptAndGreet(const std::string& lines, std::chrono::milliseconds bound) {
        pollfd waiting{listener_, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(bound.count())) != 1) {
            return false;
        }
        connection_ = accept(listener_, nullptr, nullptr);
        return connection_ >= 0 && send(connection_, lines.data(), lines.size(), MSG_NOSIGNAL) ==
                                       static_cast<ssize_t>(lines.size());
    }

private:
    int listener_;
    int connection_ = -1;
    int port_ = 0;
};

// The test's connection to the display the program runs on.
class Screen {
public:
    Screen() : display_(XOpenDisplay(nullptr)) {
        EXPECT_NE(display_, nullptr);
        // A window that goes while the tree is walked fails the request about it, nothing more.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    bool Shows(const std::string& name) {
        return testing_support::FindWindowNamed(display_, DefaultRootWindow(display_), name) != 0;
    }
    // Presses the key through XTest, as the user does: the focused window takes it.
    void Press(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
    }

private:
    Display* display_;
};

bool TemporaryLogLeft() {
    for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
        if (entry.path().filename().string().rfind("DKE", 0) == 0) {
            return true;
        }
    }
    return false;
}

// The log's lines without their "hh:mm:ss - " stamps.
std::string Unstamped(const std::string& log) {
    std::istringstream in(log);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        text += (line.size() > 11 ? line.substr(11) : "?" + line) + "\n";
    }
    return text;
}

class SignalDuringStartTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string(REGSVR_BINARY) + " " + VARNEX_LIBRARY + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    testing_support::ScopedTempDir folder_;
    Screen screen_;
};

// The signal comes while a script of the start runs or holds a box open. It takes effect as it
// does once the program runs: a running script is stopped, a box stays until the operator closes
// it; then the acquisition stops as Exit stops it (OnStop runs, the log keeps what OnData saw) and
// the program ends with status 0, leaving no temporary log file. An OnStart that the signal cut
// short, or its global definitions, has not failed: the acquisition started, and OnStop runs.
TEST_F(SignalDuringStartTest, ASignalDuringTheStartStopsTheAcquisitionOnceTheStartHasEnded) {
    const std::string greeting = "l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n";
    const std::string lines = "l0\nl1\nl2\nl3\nl4\n";
    const struct {
        const char* what;
        int signal;
        // Global definitions after the function Note(text), which appends a line to the notes.
        const char* global;
        // Where the start must hold the greeting for OnData, OnStart sleeps a second: the lines come
        // in meanwhile and reach OnData once OnStart has returned, still inside the start.
        const char* onStart;
        const char* onData;
        // What the scripts noted once the signal is sent: the start is under way.
        std::string notedBefore;
        // A box of the start is open when the signal comes; the operator closes it with Return.
        bool box;
        std::string notedAfter;
        // The lines the log keeps; not looked at when null.
        std::optional<std::string> logged;
    } cases[] = {
        {"OnData of a held packet sleeps", SIGTERM, "", "Sleep(1000);",
         "Note(DATA);\nif (DATA == 'l4') {\n  Sleep(60000);\n}", lines, false, lines + "stop\n", lines},
        {"OnData of a held packet opens a box", SIGINT, "", "Sleep(1000);",
         "Note(DATA);\nif (DATA == 'l4') {\n  MessageBox(DATA);\n}", lines, true, lines + "stop\n", lines},
        {"the global definitions loop", SIGTERM, "Note('global');\nwhile (true) {}", "", "Note(DATA);",
         "global\n", false, "global\nstop\n", std::nullopt},
        {"OnStart loops", SIGHUP, "", "Note('start');\nwhile (true) {}", "Note(DATA);", "start\n", false,
         "start\nstop\n", std::nullopt},
        {"OnStart opens a box", SIGTERM, "", "Note('start');\nMessageBox('Starting');", "Note(DATA);",
         "start\n", true, "start\nstop\n", std::nullopt},
    };
    const fs::path notes = folder_.Path() / "notes.txt";
    const fs::path log = folder_.Path() / "packets.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(notes);
        fs::remove(log);
        GreetingPeer peer;
        CDocumentSettings settings;
        plx::CErrorInfo error;
        ASSERT_EQ(configuration_file::Read(DEMO_DOCUMENT, settings, error),
                  configuration_file::ReadResult::Loaded);
        settings.Common.AutoStart = 1;
        settings.Varnex.IOType = 5;
        settings.Varnex.Host = "127.0.0.1";
        settings.Varnex.Service = std::to_string(peer.Port()).c_str();
        settings.Varnex.Delimiter = "\\x0d\\x0a";
        settings.Varnex.Timeout = 1000;
        settings.Varnex.Recover = 0;
        settings.Varnex.ConnectionRetries = 0;
        settings.File.Enabled = 1;
        settings.File.Path = folder_.PathWithSlash().c_str();
        settings.File.Name = "packets";
        settings.File.Extension = "log";
        settings.File.Interval = 3600;
        settings.JavaScript.Enabled = 1;
        settings.JavaScript.Global = ("function Note(text) {\n"
                                      "  var file = new ZFile();\n"
                                      "  file.Open('" +
                                      notes.string() +
                                      "', 'a');\n"
                                      "  file.Write(text + '\\n');\n"
                                      "  file.Close();\n"
                                      "}\n" +
                                      c.global)
                                         .c_str();
        settings.JavaScript.OnStart = c.onStart;
        settings.JavaScript.OnData = c.onData;
        settings.JavaScript.OnStop = "Note('stop');";
        settings.JavaScript.OnHotkey = "";
        settings.JavaScript.OnTimer = "";
        const fs::path document = folder_.Path() / "Start.DKI";
        ASSERT_EQ(configuration_file::Write(document.c_str(), settings, error), 0);

        Program program(document);
        ASSERT_TRUE(peer.AcceptAndGreet(greeting, 10s));
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == c.notedBefore; })) << ReadFile(notes);
        if (c.box) {
            ASSERT_TRUE(WaitFor([&] { return screen_.Shows("Calvaro Dravik"); }));
        }
        kill(program.Pid(), c.signal);
        if (c.box) {
            // The box and the start that opened it stay until the operator has closed it.
            EXPECT_FALSE(program.Wait(1s).has_value());
            EXPECT_TRUE(screen_.Shows("Calvaro Dravik"));
            EXPECT_EQ(ReadFile(notes), c.notedBefore);
            for (int attempt = 0; attempt < 20 && screen_.Shows("Calvaro Dravik"); ++attempt) {
                screen_.Press(XK_Return);
                WaitFor([&] { return !screen_.Shows("Calvaro Dravik"); }, 500ms);
            }
        }
        EXPECT_EQ(program.Wait(10s), 0);
        EXPECT_EQ(ReadFile(notes), c.notedAfter);
        if (c.logged) {
            EXPECT_EQ(Unstamped(ReadFile(log)), *c.logged);
        }
        EXPECT_FALSE(TemporaryLogLeft());
    }
}

} // namespace
