// The peer closes the connection while the operator's stop question is open (asked by Stop, Restart
// or the close): the stop or restart the lost connection calls for is that of its own acquisition.
// The built program under its own Xvfb with openbox, its menu driven by its keys and the question by
// its buttons, against a peer on 127.0.0.1 that takes the program's next connection.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

enum class Opener { Stop, Restart, Close };

const char* NameOf(Opener opener) {
    switch (opener) {
    case Opener::Stop:
        return "Stop";
    case Opener::Restart:
        return "Restart";
    case Opener::Close:
        return "Close";
    }
    return "";
}
void PrintTo(Opener opener, std::ostream* out) {
    *out << NameOf(opener);
}

class LostConnectionTest : public ProgramTest {
protected:
    // The program started at load on the peer, the log on; OnStart, OnData and OnStop note what they
    // see. With `recover`, a lost connection restarts with three attempts, else it stops; the
    // operator's restart makes one attempt either way. Returns the main window once OnData has had the
    // first connection's lines; 0 (and the test failed) when it did not get there.
    Window Begin(bool recover, const std::string& onStop = "Note('STOP');") {
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            StartOnceAtLoad(settings, peer_, folder_.Path());
            settings.Varnex.Recover = recover ? 1 : 0;
            settings.Varnex.ConnectionRetries = recover ? 3 : 1;
            settings.Varnex.ConnectionRetryDelay = 200;
            UseScripts(settings, NoteFunction(notes_), "Note(DATA);", onStop);
            settings.JavaScript.OnStart = "Note('START');";
        });
        program_.emplace(std::vector<std::string>{document.string()}, errors_);
        if (!peer_.Accept(10s)) {
            ADD_FAILURE() << "the program did not connect";
            return 0;
        }
        peer_.Send("a0\r\na1\r\na2\r\n");
        if (!WaitFor([&] { return ReadFile(notes_) == kFirstAcquisition; })) {
            ADD_FAILURE() << "OnData did not get the first lines: " << ReadFile(notes_);
            return 0;
        }
        const Window client = screen_.AwaitWindowOf(program_->Pid(), kMainWindowTitle);
        EXPECT_NE(client, 0u);
        return client;
    }

    // "Do you want to stop data acquisition?.", asked as the operator asks it; true once it shows.
    bool Ask(Window client, Opener opener) {
        if (opener == Opener::Close) {
            if (!screen_.ClickCloseButton(client)) {
                return false;
            }
        } else {
            if (!screen_.Activate(client)) {
                return false;
            }
            // Communication > St&op or &Restart.
            screen_.Press(XK_c, true);
            screen_.Press(opener == Opener::Stop ? XK_o : XK_r);
        }
        return WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; });
    }

    // The peer ends the connection; true once the program has logged its loss.
    bool LoseConnection(const std::string& lostLine) {
        peer_.EndConnection();
        return WaitFor([&] { return TemporaryLogText().find(lostLine) != std::string::npos; });
    }

    // The program's message boxes (its questions, its scripts' boxes) on the screen. Mapped ones only:
    // a box just answered may stay in the window manager's list a while after it has gone.
    long BoxesShown() {
        const std::vector<Window> windows = screen_.WindowsOf(program_->Pid());
        return std::count_if(windows.begin(), windows.end(), [&](Window window) {
            return screen_.NameOf(window) == kBoxTitle && screen_.IsMapped(window);
        });
    }

    // The program's next connection takes lines to OnData, after OnStart, and the program keeps it: it
    // neither closes it nor makes another, and asks nothing.
    void ExpectTheNextConnectionToStay(const std::string& notesBefore) {
        ASSERT_TRUE(peer_.Accept(10s)) << "no new connection was made";
        peer_.Send("b0\r\nb1\r\n");
        const std::string expected = notesBefore + "START\nb0\nb1\n";
        ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == expected; }))
            << "OnData did not get the new connection's lines:\n"
            << ReadFile(notes_);
        EXPECT_FALSE(peer_.SeesClose(2s)) << "the program closed its new connection";
        EXPECT_EQ(ReadFile(notes_), expected);
        EXPECT_EQ(screen_.Shown(kBoxTitle), 0u) << "a second question came";
        EXPECT_FALSE(peer_.Accept(0ms)) << "the program connected once more";
    }

    // The temporary log file that stderr names as kept; empty when it names none.
    fs::path KeptLog() {
        const std::string told = ReadFile(errors_);
        const std::string said = "dravik: the buffered log data were kept in \"";
        const size_t at = told.find(said);
        if (at == std::string::npos) {
            return {};
        }
        const size_t begin = at + said.size();
        return told.substr(begin, told.find('"', begin) - begin);
    }

    // Ends the program as a signal does; it leaves the log it was writing in its temporary file when the
    // name was taken, which the next test of this process must not find.
    void EndProgram() {
        program_->Signal(SIGTERM);
        EXPECT_EQ(program_->Wait(10s), 0);
        for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
            if (entry.path().filename().string().rfind("DKE", 0) == 0) {
                fs::remove(entry.path());
            }
        }
    }

    static constexpr const char* kFirstAcquisition = "START\na0\na1\na2\n";

    fs::path notes_ = folder_.Path() / "notes.txt";
    fs::path log_ = folder_.Path() / "packets.log";
    fs::path errors_ = folder_.Path() / "stderr.txt";
    TcpPeer peer_;
    std::optional<Program> program_;
};

// Communication > Restart; while its question is open the peer closes the connection, and the operator
// answers Yes. The Yes stops and starts again; the lost connection's stop or restart, which comes due
// by then, is void: the new connection stays, and its lines reach OnData.
class YesToRestartTest : public LostConnectionTest, public testing::WithParamInterface<bool> {};

TEST_P(YesToRestartTest, TheLostConnectionLeavesTheRestartsAcquisitionAlone) {
    const bool recover = GetParam();
    const Window client = Begin(recover);
    ASSERT_NE(client, 0u);
    ASSERT_TRUE(Ask(client, Opener::Restart));
    const std::string lost = recover ? "Connection Lost - Restarting..." : "Connection Lost - Stopping.";
    ASSERT_TRUE(LoseConnection(lost)) << "the program did not see the connection go";
    screen_.Press(XK_y, true);

    ExpectTheNextConnectionToStay(std::string(kFirstAcquisition) + "STOP\n");
    EXPECT_EQ(LoggedPackets(log_), (std::vector<std::string>{"a0", "a1", "a2", lost}));
    EndProgram();
}

INSTANTIATE_TEST_SUITE_P(Recover, YesToRestartTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("On") : std::string("Off");
                         });

// Recover on. The operator asks to stop, restart or close; while the question is open the peer closes
// the connection, and the operator answers No. The operator's stop, restart or close does not go on;
// the No stands for the answer to the lost connection's own question, which is not asked: OnData gets
// every line, OnStop runs, the buffered log stays in its temporary file, which stderr names, and the
// lost connection's restart makes a new connection, which stays.
class NoWhileTheConnectionGoesTest : public LostConnectionTest, public testing::WithParamInterface<Opener> {};

TEST_P(NoWhileTheConnectionGoesTest, EndsTheAcquisitionAsTheLostConnectionsNoAndRestarts) {
    const Window client = Begin(true);
    ASSERT_NE(client, 0u);
    ASSERT_TRUE(Ask(client, GetParam()));
    ASSERT_TRUE(LoseConnection("Connection Lost - Restarting..."))
        << "the program did not see the connection go";
    // No is the question's default.
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));

    ExpectTheNextConnectionToStay(std::string(kFirstAcquisition) + "STOP\n");
    EXPECT_FALSE(program_->Wait(0ms).has_value()) << "the No closed the window";
    EXPECT_FALSE(fs::exists(log_)) << "the buffered log was moved to its name";
    const fs::path kept = KeptLog();
    ASSERT_FALSE(kept.empty()) << ReadFile(errors_);
    EXPECT_EQ(LoggedPackets(kept),
              (std::vector<std::string>{"a0", "a1", "a2", "Connection Lost - Restarting..."}));
    EndProgram();
}

INSTANTIATE_TEST_SUITE_P(Openers, NoWhileTheConnectionGoesTest,
                         testing::Values(Opener::Stop, Opener::Restart, Opener::Close),
                         [](const testing::TestParamInfo<Opener>& info) {
                             return std::string(NameOf(info.param));
                         });

// Stop, answered Yes once the peer has closed the connection; OnStop opens a box. The lost
// connection's stop, due by then, is void: it asks nothing inside OnStop's box, and once the box is
// answered the acquisition has stopped, as the operator asked.
TEST_F(LostConnectionTest, AYesToStopWhoseOnStopOpensABoxAsksNothingMore) {
    const Window client = Begin(false, "Note('STOP');\nMessageBox('stopped');");
    ASSERT_NE(client, 0u);
    ASSERT_TRUE(Ask(client, Opener::Stop));
    ASSERT_TRUE(LoseConnection("Connection Lost - Stopping.")) << "the program did not see the connection go";
    screen_.Press(XK_y, true);
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == std::string(kFirstAcquisition) + "STOP\n"; }))
        << ReadFile(notes_);
    ASSERT_TRUE(WaitFor([&] { return BoxesShown() != 0; })) << "OnStop's box did not show";
    EXPECT_FALSE(WaitFor([&] { return BoxesShown() > 1; }, 2s)) << "a question came inside OnStop's box";
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    EXPECT_FALSE(WaitFor([&] { return BoxesShown() != 0; }, 2s)) << "a question came after OnStop's box";
    EXPECT_FALSE(peer_.Accept(0ms)) << "the program connected again";
    EXPECT_EQ(LoggedPackets(log_),
              (std::vector<std::string>{"a0", "a1", "a2", "Connection Lost - Stopping."}));
    EndProgram();
}

} // namespace
