// Packets held for the scripts while a handler's box was open or OnData fell behind, in the built
// program under its own Xvfb with a window manager: the window answers while they are worked off, and
// whatever ends the acquisition, the log holds them and OnData gets them or the end counts them.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

class HeldPacketsTest : public ProgramTest {
protected:
    fs::path notes_ = folder_.Path() / "notes.txt";
};

// The log on; OnData notes each packet and opens a box for the line "BOX"; lines come while the box
// is open (they wait in the connector, whose delivery waits for the handler), and so does the
// signal. Once the operator has answered, those lines come in before the signal's stop and reach
// OnData, in order, before OnStop, as they would before Exit; the log holds the same lines.
TEST_F(HeldPacketsTest, PacketsLoggedAfterABoxReachOnDataBeforeTheSignalsStop) {
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        UseScripts(
            settings, NoteFunction(notes_),
            "Note(DATA);\nif (DATA == 'BOX') {\n  Note('answer ' + MessageBox('hold on', MB_OKCANCEL));\n}",
            "Note('stop');");
    });
    Program program({document.string()});
    ASSERT_TRUE(peer.Accept(10s));
    peer.Send("l0\r\nl1\r\nBOX\r\n");
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    peer.Send("l3\r\nl4\r\nl5\r\nl6\r\nl7\r\n");
    program.Signal(SIGTERM);
    EXPECT_FALSE(program.Wait(1s).has_value());
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    EXPECT_EQ(program.Wait(10s), 0);

    EXPECT_EQ(ReadFile(notes_), "l0\nl1\nBOX\nanswer 1\nl3\nl4\nl5\nl6\nl7\nstop\n");
    const std::string logged = ReadFile(folder_.Path() / "packets.log");
    for (const char* line : {"l0", "l1", "BOX", "l3", "l4", "l5", "l6", "l7"}) {
        EXPECT_NE(logged.find(std::string(" - ") + line + "\n"), std::string::npos) << line << " in\n"
                                                                                    << logged;
    }
    EXPECT_FALSE(TemporaryLogLeft());
}

// OnStart's box holds the OnData runs of the lines a peer sends at 400 a second; a millisecond
// each, they are still being worked off when the program ends, by a signal or by the close box
// answered Yes. The log holds every line sent, once and in order; OnData got them in order from the
// first; the program's end says on stderr how many of them OnData did not get.
struct EndCase {
    const char* name;
    bool bySignal;
};
void PrintTo(const EndCase& end, std::ostream* out) {
    *out << end.name;
}

class StartsHoldEndTest : public HeldPacketsTest, public testing::WithParamInterface<EndCase> {};

TEST_P(StartsHoldEndTest, EveryLineThatCameDuringTheStartsBoxIsLoggedOnceAndInOrder) {
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        UseScripts(settings, NoteFunction(notes_),
                   "var busyUntil = Date.now() + 1;\nwhile (Date.now() < busyUntil) {}\nNote(DATA);",
                   "Note('stop');");
        settings.JavaScript.OnStart = "MessageBox('hold on');";
    });
    const fs::path errors = folder_.Path() / "stderr.txt";
    Program program({document.string()}, errors);
    ASSERT_TRUE(peer.Accept(10s));
    PacedLines lines(peer, 400);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return lines.Sent() >= 1500; }, 30s));
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    ASSERT_TRUE(WaitFor([&] { return !ReadFile(notes_).empty(); }));
    const int sent = lines.Stop();
    if (GetParam().bySignal) {
        program.Signal(SIGTERM);
    } else {
        const Window client = screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle);
        ASSERT_NE(client, 0u);
        screen_.RequestClose(client);
        // "Do you want to stop data acquisition?.": Yes.
        ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
        screen_.Press(XK_y, true);
    }
    ASSERT_EQ(program.Wait(20s), 0);

    const std::vector<std::string> logged = LoggedPackets(folder_.Path() / "packets.log");
    ASSERT_EQ(logged.size(), static_cast<size_t>(sent));
    for (int i = 0; i < sent; ++i) {
        ASSERT_EQ(logged[i], std::to_string(i)) << "the log's line " << i;
    }
    std::vector<std::string> seen = LinesOf(ReadFile(notes_));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), "stop");
    seen.pop_back();
    EXPECT_TRUE(std::equal(seen.begin(), seen.end(), logged.begin()))
        << "OnData saw other lines than the log";
    const std::string told = ReadFile(errors);
    size_t missed = 0;
    if (const size_t said = told.find("dravik: OnData did not get "); said != std::string::npos) {
        ASSERT_EQ(std::sscanf(told.c_str() + said, "dravik: OnData did not get %zu", &missed), 1) << told;
    }
    EXPECT_EQ(seen.size() + missed, logged.size()) << told;
    std::cout << GetParam().name << ": " << sent << " lines sent, OnData got " << seen.size() << "\n";
}

INSTANTIATE_TEST_SUITE_P(Ends, StartsHoldEndTest,
                         testing::Values(EndCase{"Signal", true}, EndCase{"CloseBox", false}),
                         [](const testing::TestParamInfo<EndCase>& info) {
                             return std::string(info.param.name);
                         });

// The close box's stop question is open while OnTimer's backlog is worked off, and the peer closes
// the connection meanwhile: the stop the lost connection calls for comes due once OnData has had the
// backlog, while the question is still open, and asks nothing more. One Yes ends the program, and
// OnStop runs once.
TEST_F(HeldPacketsTest, AStopThatComesDueWhileTheStopQuestionIsOpenAsksNothingMore) {
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        UseScripts(settings, NoteFunction(notes_) + "var timed = false;",
                   "var busyUntil = Date.now() + 1;\nwhile (Date.now() < busyUntil) {}\nNote(DATA);\n"
                   "if (!timed) {\n  timed = true;\n  SetTimer(10);\n}",
                   "Note('stop');");
        settings.JavaScript.OnTimer = "KillTimer();\nMessageBox('hold on');";
    });
    Program program({document.string()});
    ASSERT_TRUE(peer.Accept(10s));
    PacedLines lines(peer, 400);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    ASSERT_TRUE(WaitFor([&] { return lines.Sent() >= 1500; }, 30s));
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    const Window client = screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle);
    ASSERT_NE(client, 0u);
    screen_.RequestClose(client);
    // "Do you want to stop data acquisition?."
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    const int sent = lines.Stop();
    peer.Hang();
    const std::string last = std::to_string(sent - 1) + "\n";
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string notes = ReadFile(notes_);
            return notes.size() >= last.size() &&
                   notes.compare(notes.size() - last.size(), last.size(), last) == 0;
        },
        30s))
        << "OnData never got the last line";
    const auto questions = [&] {
        const std::vector<Window> windows = screen_.WindowsOf(program.Pid());
        return std::count_if(windows.begin(), windows.end(),
                             [&](Window window) { return screen_.NameOf(window) == kBoxTitle; });
    };
    EXPECT_FALSE(WaitFor([&] { return questions() > 1; }, 2s)) << "a second question came";
    ASSERT_EQ(questions(), 1);
    screen_.Press(XK_y, true);
    EXPECT_EQ(program.Wait(10s), 0);
    const std::string notes = ReadFile(notes_);
    EXPECT_EQ(notes.find("stop\n"), notes.size() - 5) << "OnStop did not run once, last";
}

// Once the acquisition has started, a peer sends 3,000 lines a second and OnData spends a millisecond
// on each, so a backlog of seconds builds; OnStop notes how many lines OnData got. The document has
// no restart and makes no attempt on one.
class BacklogEndTest : public HeldPacketsTest {
protected:
    // The main window once the peer has sent for two seconds; 0 (and the test failed) when the
    // program did not get there.
    Window StartBacklog() {
        const fs::path document = Demo([&](CDocumentSettings& settings) {
            StartOnceAtLoad(settings, peer_, folder_.Path());
            UseScripts(settings, NoteFunction(notes_) + "var count = 0;",
                       "var busyUntil = Date.now() + 1;\nwhile (Date.now() < busyUntil) {}\n++count;",
                       "Note('STOP ' + count);");
            settings.JavaScript.OnStart = "Note('START');";
        });
        program_.emplace(std::vector<std::string>{document.string()}, errors_);
        if (!peer_.Accept(10s) || !WaitFor([&] { return ReadFile(notes_) == "START\n"; })) {
            ADD_FAILURE() << "the acquisition did not start";
            return 0;
        }
        sender_.emplace(peer_, 3000);
        if (!WaitFor([&] { return sender_->Sent() >= 6000; }, 30s)) {
            ADD_FAILURE() << "the peer could not send its lines";
            return 0;
        }
        const Window client = screen_.AwaitWindowOf(program_->Pid(), kMainWindowTitle);
        EXPECT_NE(client, 0u);
        return client;
    }

    // The lines OnData got, as OnStop noted them once it ran; -1 when it has not.
    int OnDataRunsAtStop() {
        int runs = -1;
        const std::string notes = ReadFile(notes_);
        const size_t stop = notes.find("STOP ");
        return stop != std::string::npos && std::sscanf(notes.c_str() + stop, "STOP %d", &runs) == 1 ? runs
                                                                                                     : -1;
    }

    // The count the program's end tells on stderr; 0 when it tells none.
    int UndeliveredToldOnStderr() {
        int count = 0;
        const std::string told = ReadFile(errors_);
        if (const size_t said = told.find("dravik: OnData did not get "); said != std::string::npos) {
            EXPECT_EQ(std::sscanf(told.c_str() + said, "dravik: OnData did not get %d", &count), 1) << told;
        }
        return count;
    }

    fs::path errors_ = folder_.Path() / "stderr.txt";
    TcpPeer peer_;
    std::optional<Program> program_;
    // Goes first, so that the peer stops sending before the program is killed.
    std::optional<PacedLines> sender_;
};

// The close asks the stop question; while it is open the peer stops sending and closes the connection,
// and the operator answers No. The connection is gone, so the acquisition ends all the same, but as its
// lost connection's stop ends it: once OnData has had every line, with no second question; the buffered
// log stays in its temporary file, which stderr names. The No closed nothing: the window stays until
// closed again.
TEST_F(BacklogEndTest, ANoToTheStopQuestionOnceTheConnectionWentLetsOnDataHaveEveryLine) {
    const Window client = StartBacklog();
    ASSERT_NE(client, 0u);
    screen_.RequestClose(client);
    // "Do you want to stop data acquisition?."
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    const int sent = sender_->Stop();
    peer_.Hang();
    ASSERT_TRUE(WaitFor([&] {
        return TemporaryLogText().find("Connection Lost - Stopping.") != std::string::npos;
    })) << "the program did not see the connection go";
    // No is the question's default.
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    ASSERT_TRUE(WaitFor([&] { return OnDataRunsAtStop() >= 0 || screen_.Shown(kBoxTitle) != 0; }, 60s))
        << "OnStop never ran";
    EXPECT_EQ(screen_.Shown(kBoxTitle), 0u) << "a second question came";
    EXPECT_EQ(OnDataRunsAtStop(), sent);

    EXPECT_FALSE(program_->Wait(0ms).has_value()) << "the No closed the window";
    screen_.RequestClose(client);
    ASSERT_EQ(program_->Wait(10s), 0);
    EXPECT_EQ(UndeliveredToldOnStderr(), 0);
    const std::string told = ReadFile(errors_);
    const std::string said = "dravik: the buffered log data were kept in \"";
    const size_t at = told.find(said);
    ASSERT_NE(at, std::string::npos) << told;
    const fs::path kept = told.substr(at + said.size(), told.find('"', at + said.size()) - at - said.size());
    const std::vector<std::string> logged = LoggedPackets(kept);
    // The next test of this process finds no temporary log of ours.
    fs::remove(kept);
    ASSERT_EQ(logged.size(), static_cast<size_t>(sent) + 1);
    EXPECT_EQ(logged.back(), "Connection Lost - Stopping.");
    std::cout << sent << " lines sent, OnData got " << OnDataRunsAtStop() << "\n";
}

// Restart, answered Yes, stops: the stop cuts the backlog short and counts what OnData did not get.
// The restart then fails (the document makes no attempt on a restart), and a signal ends the program:
// stderr tells the count of the acquisition that ran, which the failed start does not clear. OnData's
// backlog waits in the program, not in the connector, whose stop would drop what it still holds: the
// log holds every line the peer sent once they have come, and the stop has a backlog to cut short.
TEST_F(BacklogEndTest, TheEndTellsTheCountOfTheLastAcquisitionThatRanAfterAFailedRestart) {
    const Window client = StartBacklog();
    ASSERT_NE(client, 0u);
    const int sent = sender_->Stop();
    // The program has taken in every line: OnData's backlog waits in it.
    ASSERT_TRUE(WaitFor([&] { return LinesOf(TemporaryLogText()).size() == static_cast<size_t>(sent); }))
        << LinesOf(TemporaryLogText()).size() << " of " << sent << " lines logged";
    ASSERT_TRUE(screen_.Activate(client));
    // Communication > Restart, then "Do you want to stop data acquisition?.": Yes.
    screen_.Press(XK_c, true);
    screen_.Press(XK_r);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    screen_.Press(XK_y, true);
    // The stop has moved the log to its name; the restart's start comes right after, in the same turn
    // of the program's loop as the signal's check.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(folder_.Path() / "packets.log"); }, 20s));
    program_->Signal(SIGTERM);
    ASSERT_EQ(program_->Wait(10s), 0);

    const int runs = OnDataRunsAtStop();
    ASSERT_GE(runs, 0) << "OnStop never ran";
    ASSERT_LT(runs, sent) << "the stop did not cut the backlog short";
    EXPECT_EQ(UndeliveredToldOnStderr(), sent - runs) << ReadFile(errors_);
    EXPECT_EQ(LoggedPackets(folder_.Path() / "packets.log").size(), static_cast<size_t>(sent));
}

// A peer that sends numbered lines of 1000 bytes as fast as the connection takes them, on a thread of
// its own, until the connection ends. It is held back while no line has left for a second.
class FloodingPeer {
public:
    explicit FloodingPeer(TcpPeer& peer) : peer_(peer), thread_([this] { Run(); }) {}
    ~FloodingPeer() {
        peer_.EndConnection();
        thread_.join();
    }
    bool HeldBack() const {
        return std::chrono::steady_clock::now() - std::chrono::steady_clock::time_point(lastSent_.load()) >
               1s;
    }

private:
    void Run() {
        std::string line(1000, 'x');
        line += "\r\n";
        char number[16];
        for (int sent = 0;; ++sent) {
            std::snprintf(number, sizeof number, "%09d", sent);
            line.replace(0, 9, number);
            if (!peer_.TrySend(line)) {
                return;
            }
            lastSent_ = std::chrono::steady_clock::now().time_since_epoch();
        }
    }

    TcpPeer& peer_;
    std::atomic<std::chrono::steady_clock::duration> lastSent_{
        std::chrono::steady_clock::now().time_since_epoch()};
    std::thread thread_;
};

// A box of a handler (OnTimer's: the packets are shown and wait for OnData; OnStart's: they wait for
// the start to end) stays open until the flooding peer is held back, so that the program holds as much
// as it takes, some 15,000 lines: OnData, a millisecond a line, then needs a while to work them off.
// Meanwhile the close box shows its question at once and the window repaints. A signal then ends the
// program within seconds: OnData got the lines in order, from the first, until the stop; of the lines
// the log holds, the stop says on stderr how many OnData did not get.
struct BoxCase {
    const char* name;
    const char* onStart;
    const char* onTimer;
};
void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class HeldPacketsWindowTest : public HeldPacketsTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(HeldPacketsWindowTest, TheWindowAnswersWhileHeldPacketsAreWorkedOff) {
    const BoxCase& c = GetParam();
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        settings.Varnex.NoOfBytes = 1002;
        // A millisecond a line; every 200th is noted.
        UseScripts(settings, NoteFunction(notes_) + "var last = -1, count = 0, bad = 0;",
                   "var busyUntil = Date.now() + 1;\n"
                   "while (Date.now() < busyUntil) {}\n"
                   "var n = parseInt(DATA, 10);\n"
                   "if (n != last + 1) bad++;\n"
                   "last = n;\n"
                   "if (++count % 200 == 0) Note('at ' + count);",
                   "Note('stop ' + count + ' bad ' + bad);");
        settings.JavaScript.OnStart = c.onStart;
        settings.JavaScript.OnTimer = c.onTimer;
    });
    const fs::path errors = folder_.Path() / "stderr.txt";
    Program program({document.string()}, errors);
    ASSERT_TRUE(peer.Accept(10s));
    FloodingPeer flood(peer);
    // OnTimer's run comes in order after the OnData runs of the lines that came before the timer,
    // a millisecond each: on a busy machine the timer may find many of them waiting, up to the bound
    // on what the program holds for its scripts.
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }, 60s));
    ASSERT_TRUE(WaitFor([&] { return flood.HeldBack(); }, 60s));
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_).find("at ") != std::string::npos; }));

    const Window client = screen_.AwaitWindowOf(program.Pid(), kMainWindowTitle);
    ASSERT_NE(client, 0u);
    const auto requested = std::chrono::steady_clock::now();
    screen_.RequestClose(client);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }, 2s)) << "no question within 2 s";
    std::cout << c.name << ": the question came after "
              << std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                       requested)
                     .count()
              << " ms\n";
    // No: the acquisition goes on.
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));

    // A window comes and goes over the tool bar while the backlog is worked off.
    EXPECT_TRUE(screen_.RepaintsToolBarAfterACover(client)) << "the window was not repainted";

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(10s), 0);
    const std::string notes = ReadFile(notes_);
    const size_t stop = notes.rfind("stop ");
    ASSERT_NE(stop, std::string::npos) << notes;
    int count = 0;
    int bad = -1;
    ASSERT_EQ(std::sscanf(notes.c_str() + stop, "stop %d bad %d", &count, &bad), 2) << notes;
    EXPECT_EQ(bad, 0);
    EXPECT_GT(count, 200);
    // The log holds every line shown: those OnData did not get, the stop counted on stderr.
    const std::string told = ReadFile(errors);
    int dropped = 0;
    if (const size_t said = told.find("dravik: OnData did not get "); said != std::string::npos) {
        ASSERT_EQ(std::sscanf(told.c_str() + said, "dravik: OnData did not get %d", &dropped), 1) << told;
    }
    const std::string logged = ReadFile(folder_.Path() / "packets.log");
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), count + dropped) << told;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, HeldPacketsWindowTest,
    testing::Values(BoxCase{"OnTimer", "SetTimer(1);", "KillTimer();\nMessageBox('hold on');"},
                    BoxCase{"OnStart", "MessageBox('hold on');", ""}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace
