// A termination signal while the program is still starting: the document starts its acquisition at
// load, so the connection, OnStart, the packets that came meanwhile and any box a script opens all
// run before the program's main loop. The built program under its own Xvfb with a window manager.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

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

class SignalDuringStartTest : public ProgramTest {};

// The signal comes while a script of the start runs or holds a box open. It takes effect as it
// does once the program runs: a running script is stopped, a box stays until the operator closes
// it; then the acquisition stops as Exit stops it (the packets the log keeps reach OnData, in order,
// then OnStop runs) and the program ends with status 0, leaving no temporary log file. An OnStart
// that the signal cut short, or its global definitions, has not failed: the acquisition started, the
// greeting that waited for it reaches the log and OnData (its first line at least, before the stop
// drops the rest unseen), and OnStop runs.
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
        // What the start's own scripts note.
        std::string startNote;
    } cases[] = {
        {"OnData of a held packet sleeps", SIGTERM, "", "Sleep(1000);",
         "Note(DATA);\nif (DATA == 'l4') {\n  Sleep(60000);\n}", lines, false, ""},
        {"OnData of a held packet opens a box", SIGINT, "", "Sleep(1000);",
         "Note(DATA);\nif (DATA == 'l4') {\n  MessageBox(DATA);\n}", lines, true, ""},
        {"the global definitions loop", SIGTERM, "Note('global');\nwhile (true) {}", "", "Note(DATA);",
         "global\n", false, "global\n"},
        {"OnStart loops", SIGHUP, "", "Note('start');\nwhile (true) {}", "Note(DATA);", "start\n", false,
         "start\n"},
        {"OnStart opens a box", SIGTERM, "", "Note('start');\nMessageBox('Starting');", "Note(DATA);",
         "start\n", true, "start\n"},
    };
    const fs::path notes = folder_.Path() / "notes.txt";
    const fs::path log = folder_.Path() / "packets.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(notes);
        fs::remove(log);
        TcpPeer peer;
        const fs::path document = Demo(
            [&](CDocumentSettings& settings) {
                StartOnceAtLoad(settings, peer, folder_.Path());
                UseScripts(settings, NoteFunction(notes) + c.global, c.onData, "Note('stop');");
                settings.JavaScript.OnStart = c.onStart;
            },
            "Start.DKI");
        ASSERT_FALSE(document.empty());

        Program program({document.string()});
        ASSERT_TRUE(peer.Accept(10s));
        ASSERT_TRUE(peer.TrySend(greeting));
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes) == c.notedBefore; })) << ReadFile(notes);
        if (c.box) {
            ASSERT_TRUE(WaitFor([&] { return screen_.FindNamed("Calvaro Dravik") != 0; }));
        }
        program.Signal(c.signal);
        if (c.box) {
            // The box and the start that opened it stay until the operator has closed it.
            EXPECT_FALSE(program.Wait(1s).has_value());
            EXPECT_NE(screen_.FindNamed("Calvaro Dravik"), 0u);
            EXPECT_EQ(ReadFile(notes), c.notedBefore);
            for (int attempt = 0; attempt < 20 && screen_.FindNamed("Calvaro Dravik") != 0; ++attempt) {
                screen_.Press(XK_Return);
                WaitFor([&] { return screen_.FindNamed("Calvaro Dravik") == 0; }, 500ms);
            }
        }
        EXPECT_EQ(program.Wait(10s), 0);
        const std::string logged = Unstamped(ReadFile(log));
        EXPECT_TRUE(!logged.empty() && lines.compare(0, logged.size(), logged) == 0) << logged;
        EXPECT_EQ(ReadFile(notes), c.startNote + logged + "stop\n");
        EXPECT_FALSE(TemporaryLogLeft());
    }
}

} // namespace
