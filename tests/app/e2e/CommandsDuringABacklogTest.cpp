// The window's commands while a peer sends faster than OnData takes its packets, in the built program
// under its own Xvfb with a window manager: the backlog only grows, and the commands still act.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

// A peer that sends numbered lines at a steady rate, on a thread of its own, until the connection
// ends.
class SteadyPeer {
public:
    SteadyPeer(TcpPeer& peer, int linesPerSecond)
        : peer_(peer), linesPerTick_(linesPerSecond / kTicksPerSecond), thread_([this] { Run(); }) {}
    ~SteadyPeer() {
        peer_.EndConnection();
        thread_.join();
    }
    SteadyPeer(const SteadyPeer&) = delete;
    SteadyPeer& operator=(const SteadyPeer&) = delete;

private:
    static constexpr int kTicksPerSecond = 100;

    void Run() {
        auto next = std::chrono::steady_clock::now();
        for (int sent = 0;;) {
            std::string lines;
            for (int i = 0; i < linesPerTick_; ++i) {
                lines += std::to_string(sent++) + "\r\n";
            }
            if (!peer_.TrySend(lines)) {
                return;
            }
            // The pace of the peer, not a wait for the program.
            next += std::chrono::seconds(1) / kTicksPerSecond;
            std::this_thread::sleep_until(next);
        }
    }

    TcpPeer& peer_;
    const int linesPerTick_;
    std::thread thread_;
};

struct Key {
    KeySym key;
    bool withAlt;
};

struct ExitCase {
    const char* name;
    std::vector<Key> keys;
};
void PrintTo(const ExitCase& exit, std::ostream* out) {
    *out << exit.name;
}

class ExitDuringABacklogTest : public ProgramTest, public testing::WithParamInterface<ExitCase> {
protected:
    fs::path notes_ = folder_.Path() / "notes.txt";
};

// OnData spends a millisecond on each line, and its first line sets a timer whose handler opens a
// box; the peer sends 3,000 lines a second throughout. Once the box has been answered OnData can
// never catch up, and still Exit, typed as the operator types it, asks its question at once; Yes
// ends the program.
TEST_P(ExitDuringABacklogTest, AsksItsQuestionWhileThePeerOutrunsOnData) {
    const ExitCase& c = GetParam();
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        UseScripts(settings, NoteFunction(notes_) + "var count = 0;",
                   "var busyUntil = Date.now() + 1;\n"
                   "while (Date.now() < busyUntil) {}\n"
                   "if (++count == 1) SetTimer(1);\n"
                   "if (count % 500 == 0) Note('at ' + count);",
                   "Note('stop');");
        settings.JavaScript.OnTimer = "KillTimer();\nMessageBox('hold on');";
    });
    Program program({document.string()});
    ASSERT_TRUE(peer.Accept(10s));
    SteadyPeer sender(peer, 3000);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    // The operator reads the box for a while, and lines pile up.
    std::this_thread::sleep_for(5s);
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_).find("at ") != std::string::npos; }));

    const Window client = screen_.WindowOf(program.Pid(), kMainWindowTitle);
    ASSERT_NE(client, 0u);
    ASSERT_TRUE(WaitFor([&] { return screen_.HasKeyboard(client); })) << "the window never got the keyboard";
    const auto typed = std::chrono::steady_clock::now();
    for (const Key& key : c.keys) {
        screen_.Press(key.key, key.withAlt);
    }
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }, 5s)) << "no question within 5 s";
    std::cout << c.name << ": the question came after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       typed)
                     .count()
              << " ms\n";

    // Yes: the acquisition stops and the program ends.
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
        if (screen_.Shown(kBoxTitle) != 0) {
            screen_.Press(XK_y, true);
        }
        status = program.Wait(500ms);
    }
    if (!status) {
        status = program.Wait(10s);
    }
    EXPECT_EQ(status, 0);
    const std::string notes = ReadFile(notes_);
    EXPECT_EQ(notes.substr(notes.size() - std::min<size_t>(notes.size(), 5)), "stop\n") << notes;
}

INSTANTIATE_TEST_SUITE_P(Commands, ExitDuringABacklogTest,
                         testing::Values(ExitCase{"FileMenuExit", {{XK_f, true}, {XK_x, false}}},
                                         ExitCase{"FormExitButton", {{XK_e, true}}}),
                         [](const testing::TestParamInfo<ExitCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
