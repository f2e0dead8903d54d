// The program's own questions and messages once a termination signal came: nobody may be there to
// answer, so none waits for an answer. The built program under its own Xvfb with a window manager.
#include <gtest/gtest.h>

#include "platform/files/UniqueFd.h"
#include "tests/app/e2e/ProgramUnderTest.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

// Whether the process has `file` open.
bool HoldsOpen(pid_t pid, const fs::path& file) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == file) {
            return true;
        }
    }
    return false;
}

class QuestionsAfterASignalTest : public ProgramTest {
protected:
    fs::path notes_ = folder_.Path() / "notes.txt";
};

// The connection is lost while OnTimer's box is open, so the stop (or restart) it calls for waits for
// the handler; the signal comes meanwhile. Once the operator has answered the box, that stop asks
// nothing: it keeps the buffered log as the signal's own stop does, OnStop runs, no restart follows,
// and the program ends with status 0.
TEST_F(QuestionsAfterASignalTest, AStopForALostConnectionAfterTheSignalAsksNothing) {
    const struct {
        const char* what;
        bool recover;
        const char* lost;
    } cases[] = {
        {"the lost connection stops", false, "Connection Lost - Stopping."},
        {"the lost connection restarts", true, "Connection Lost - Restarting..."},
    };
    const fs::path log = folder_.Path() / "packets.log";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(notes_);
        fs::remove(log);
        TcpPeer peer;
        const fs::path document = Demo(
            [&](CDocumentSettings& settings) {
                settings.Common.AutoStart = 1;
                UseLinePeer(settings, peer);
                settings.Varnex.Recover = c.recover ? 1 : 0;
                settings.Varnex.ConnectionRetries = c.recover ? 3 : 0;
                settings.Varnex.ConnectionRetryDelay = 100;
                UseFixedLog(settings, folder_.Path());
                UseScripts(settings, NoteFunction(notes_) + "var n = 0;",
                           "Note(DATA);\nif (++n == 3) {\n  SetTimer(10);\n}", "Note('stop');");
                settings.JavaScript.OnTimer = "KillTimer();\nNote('box ' + MessageBox('hold on'));";
            },
            "Lost.DKI");
        ASSERT_FALSE(document.empty());

        Program program({document.string()});
        ASSERT_TRUE(peer.Accept(10s));
        ASSERT_TRUE(peer.TrySend("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n"));
        ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
        peer.Hang();
        ASSERT_TRUE(WaitFor([&] { return TemporaryLogText().find(c.lost) != std::string::npos; }))
            << TemporaryLogText();
        program.Signal(SIGTERM);
        // The box stays until the operator has answered it.
        EXPECT_FALSE(program.Wait(1s).has_value());
        ASSERT_TRUE(WaitFor([&] {
            if (screen_.Shown(kBoxTitle) != 0) {
                screen_.Press(XK_Return);
            }
            return program.Wait(500ms).has_value();
        }));
        EXPECT_EQ(program.Wait(0ms), 0);
        // The box's answer comes among the lines, wherever the timer fell.
        std::string notes = ReadFile(notes_);
        const size_t answer = notes.find("box 1\n");
        ASSERT_NE(answer, std::string::npos) << notes;
        EXPECT_EQ(notes.erase(answer, 6), "l0\nl1\nl2\nl3\nl4\nstop\n");
        const std::string logged = ReadFile(log);
        EXPECT_NE(logged.find("l4"), std::string::npos) << logged;
        EXPECT_NE(logged.find(c.lost), std::string::npos) << logged;
        EXPECT_FALSE(TemporaryLogLeft());
    }
}

// The peer sends a few lines and goes; the lost connection's stop asks whether to stop (the log holds
// data), and the signal comes while the question is open. The operator answers No: the connection
// is gone, so the acquisition stops all the same and the buffered log stays in its temporary file,
// which stderr names, since the protocol that says so ends with the program.
TEST_F(QuestionsAfterASignalTest, ALogKeptInItsTemporaryFileAfterTheSignalIsNamedOnStderr) {
    TcpPeer peer;
    const fs::path document = Demo([&](CDocumentSettings& settings) {
        StartOnceAtLoad(settings, peer, folder_.Path());
        UseScripts(settings, NoteFunction(notes_), "Note(DATA);", "Note('stop');");
    });
    const fs::path errors = folder_.Path() / "stderr.txt";
    Program program({document.string()}, errors);
    ASSERT_TRUE(peer.Accept(10s));
    ASSERT_TRUE(peer.TrySend("l0\r\nl1\r\nl2\r\nl3\r\nl4\r\n"));
    peer.Hang();
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kBoxTitle) != 0; }));
    program.Signal(SIGTERM);
    EXPECT_FALSE(program.Wait(1s).has_value());
    // No is the question's default.
    ASSERT_TRUE(screen_.AnswerWithReturn(kBoxTitle));
    EXPECT_EQ(program.Wait(10s), 0);

    EXPECT_EQ(ReadFile(notes_), "l0\nl1\nl2\nl3\nl4\nstop\n");
    const std::string told = ReadFile(errors);
    const std::string said = "dravik: the buffered log data were kept in \"";
    const size_t at = told.find(said);
    ASSERT_NE(at, std::string::npos) << told;
    const size_t nameEnd = told.find('"', at + said.size());
    ASSERT_NE(nameEnd, std::string::npos) << told;
    const fs::path kept = told.substr(at + said.size(), nameEnd - at - said.size());
    EXPECT_EQ(kept.filename().string().rfind("DKE", 0), 0u) << kept;
    const std::string logged = ReadFile(kept);
    EXPECT_NE(logged.find(" - l4\n"), std::string::npos) << logged;
    EXPECT_NE(logged.find("Connection Lost - Stopping."), std::string::npos) << logged;
    // The next test of this process finds no temporary log of ours.
    fs::remove(kept);
}

// The document named on the command line is a FIFO whose writer never opens it, or opens it and sends
// nothing, so the program waits to read it; the signal ends the wait. The message that the document
// cannot be read goes to stderr instead of a box, and the program ends with status 1.
TEST_F(QuestionsAfterASignalTest, ADocumentWaitedForWhenTheSignalComesIsNamedOnStderr) {
    for (const bool writerOpens : {false, true}) {
        SCOPED_TRACE(writerOpens ? "a writer that sends nothing" : "no writer");
        const fs::path fifo = folder_.Path() / "Slow.DKI";
        fs::remove(fifo);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const fs::path errors = folder_.Path() / "stderr.txt";
        Program program({fifo.string()}, errors);
        ASSERT_TRUE(WaitFor([&] { return HoldsOpen(program.Pid(), fifo); }))
            << "the program never opened the document";
        // Opened for writing once the program reads it; without a writer it stays closed.
        const platform::UniqueFd writer(writerOpens ? open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)
                                                    : -1);
        ASSERT_EQ(writer.IsValid(), writerOpens) << "errno " << errno;
        EXPECT_FALSE(program.Wait(500ms).has_value());
        program.Signal(SIGTERM);
        EXPECT_EQ(program.Wait(5s), 1);
        EXPECT_EQ(screen_.Shown(kBoxTitle), 0u);
        const std::string told = ReadFile(errors);
        EXPECT_NE(told.find("dravik: The configuration file \"" + fifo.string() + "\" could not be read: "),
                  std::string::npos)
            << told;
    }
}

} // namespace
