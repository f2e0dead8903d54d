// The window's commands while a peer sends faster than OnData takes its packets, in the built program
// under its own Xvfb with a window manager: the backlog only grows, and still the commands act and the
// window's bars follow.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

// The program on a TCP peer that sends 3,000 lines a second throughout, OnData spending a millisecond
// on each line. The first line sets a timer whose handler opens a box, which the operator reads for a
// while as lines pile up, then answers: from then on OnData can never catch up.
class CommandsDuringABacklogTest : public ProgramTest {
protected:
    // The main window, with the keyboard, once OnData is at work on the backlog; 0 (and the test
    // failed) when it did not get there.
    Window StartBacklog() {
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            StartOnceAtLoad(settings, peer_, folder_.Path());
            UseScripts(settings, NoteFunction(notes_) + "var count = 0;",
                       "var busyUntil = Date.now() + 1;\n"
                       "while (Date.now() < busyUntil) {}\n"
                       "if (++count == 1) SetTimer(1);\n"
                       "if (count % 500 == 0) Note('at ' + count);",
                       "Note('stop');");
            settings.JavaScript.OnTimer = "KillTimer();\nMessageBox('hold on');";
        });
        program_.emplace(std::vector<std::string>{document.string()});
        if (!peer_.Accept(10s)) {
            ADD_FAILURE() << "the program did not connect";
            return 0;
        }
        sender_.emplace(peer_, 3000);
        if (!WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; })) {
            ADD_FAILURE() << "OnTimer's box did not come";
            return 0;
        }
        // The operator reads the box while five seconds' lines pile up.
        if (!WaitFor([&] { return sender_->Sent() >= 15000; }, 30s)) {
            ADD_FAILURE() << "the peer could not send its lines";
            return 0;
        }
        const size_t noted = ReadFile(notes_).size();
        EXPECT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
        EXPECT_TRUE(WaitFor([&] { return ReadFile(notes_).size() > noted; })) << "OnData did not go on";
        const Window client = screen_.AwaitWindowOf(program_->Pid(), kMainWindowTitle);
        EXPECT_NE(client, 0u);
        EXPECT_TRUE(WaitFor([&] { return screen_.HasKeyboard(client); }))
            << "the window never got the keyboard";
        return HasFailure() ? 0 : client;
    }

    fs::path notes_ = folder_.Path() / "notes.txt";
    TcpPeer peer_;
    std::optional<Program> program_;
    // Goes first, so that the peer stops sending before the program is killed.
    std::optional<PacedLines> sender_;
};

// The time since `start`, for the record.
long long MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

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

class ExitDuringABacklogTest : public CommandsDuringABacklogTest,
                               public testing::WithParamInterface<ExitCase> {};

// Exit, typed as the operator types it, asks its question at once; Yes ends the program.
TEST_P(ExitDuringABacklogTest, AsksItsQuestionWhileThePeerOutrunsOnData) {
    const Window client = StartBacklog();
    ASSERT_NE(client, 0u);
    const auto typed = std::chrono::steady_clock::now();
    for (const Key& key : GetParam().keys) {
        screen_.Press(key.key, key.withAlt);
    }
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }, 5s)) << "no question within 5 s";
    std::cout << GetParam().name << ": the question came after " << MillisecondsSince(typed) << " ms\n";

    // Yes: the acquisition stops and the program ends.
    std::optional<int> status;
    for (int attempt = 0; attempt < 20 && !status; ++attempt) {
        if (screen_.Shown(kBoxTitle) != 0) {
            screen_.Press(XK_y, true);
        }
        status = program_->Wait(500ms);
    }
    if (!status) {
        status = program_->Wait(10s);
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

// Caps Lock pressed through XTest, and pressed once more at the end while it is still on, so that the
// display's keyboard is left as it was.
class CapsLockPresses {
public:
    explicit CapsLockPresses(e2e::Screen& screen) : screen_(screen) {}
    ~CapsLockPresses() {
        if (on_) {
            Press();
        }
    }
    CapsLockPresses(const CapsLockPresses&) = delete;
    CapsLockPresses& operator=(const CapsLockPresses&) = delete;

    void Press() {
        screen_.Press(XK_Caps_Lock);
        on_ = !on_;
    }

private:
    e2e::Screen& screen_;
    bool on_ = false;
};

// The toolkit's idle work, which brings the window's bars up to date, has its turns too: the status
// bar's Caps Lock indicator follows the key, on and off, at once.
TEST_F(CommandsDuringABacklogTest, TheStatusBarsIndicatorFollowsCapsLock) {
    const Window client = StartBacklog();
    ASSERT_NE(client, 0u);
    // The status bar's indicator panes, at the right of its bottom edge.
    const std::array<int, 4> area = screen_.ClientArea(client);
    const auto indicators = [&] { return screen_.Pixels(area[2] - 200, area[3] - 30, 200, 30); };
    const std::vector<unsigned long> off = indicators();
    CapsLockPresses capsLock(screen_);
    for (const bool on : {true, false}) {
        const auto pressed = std::chrono::steady_clock::now();
        capsLock.Press();
        EXPECT_TRUE(WaitFor([&] { return (indicators() == off) != on; }, 5s))
            << "the indicator still " << (on ? "off" : "on") << " after 5 s";
        std::cout << "Caps Lock " << (on ? "on" : "off") << ": the status bar followed after "
                  << MillisecondsSince(pressed) << " ms\n";
    }
}

} // namespace
