// A termination signal while a start makes its connection attempts or waits between them: the
// attempts and their pauses run on the main thread, inside the start, which the signal's close must
// not pull from under them, for as long as the document's retries last. The built program under its own Xvfb
// with a window manager.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"
#include "tests/support/FullAcceptQueue.h"
#include "tests/support/TestEnvironment.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

class SignalDuringRetriesTest : public ProgramTest {};

// The signal comes in the pause after a failed attempt, with many attempts and long pauses to go:
// no further attempt is made, the pause ends, the start fails, and the program ends at once with
// status 0, leaving no temporary log file. Until then the pause kept its length. Both the start at
// load and a restart after a lost connection.
TEST_F(SignalDuringRetriesTest, ASignalBetweenConnectionAttemptsEndsTheProgramWithoutTheRemainingRetries) {
    constexpr int32_t kRetries = 50;
    constexpr int32_t kRetryDelayMs = 2000;
    const struct {
        const char* what;
        // The peer lets the first connection in and then goes, so that the program restarts.
        bool restart;
        // Logging: the temporary log file of the start. Not with a restart, whose lost connection
        // writes a line to the log and so asks the operator before the stop.
        bool logFile;
        // The opens the connector has begun once a failed attempt has paused and the next begun.
        size_t opensBeforeSignal;
    } cases[] = {
        {"the start at load", false, true, 2},
        {"a restart after the connection was lost", true, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The program's temporary folder, with the connector's trace, for this run alone.
        testing_support::ScopedTempDir temporaryFolder;
        testing_support::ScopedEnv temporaryFolderVariable("TMPDIR", temporaryFolder.Path().string());
        const fs::path trace = temporaryFolder.Path() / "Varnex.log";
        // Refusing, so that every attempt fails, until the case lets the first one in.
        TcpPeer peer(TcpPeer::Begin::Refusing);
        // The mark that the first start has ended: the peer goes only once the acquisition runs.
        const fs::path started = folder_.Path() / "started";
        fs::remove(started);
        const fs::path document = Demo(
            [&](CDocumentSettings& settings) {
                settings.Common.AutoStart = 1;
                settings.Varnex.IOType = 5;
                settings.Varnex.Host = "127.0.0.1";
                settings.Varnex.Service = std::to_string(peer.Port()).c_str();
                settings.Varnex.Timeout = 1000;
                settings.Varnex.Recover = c.restart ? 1 : 0;
                settings.Varnex.ConnectionRetries = kRetries;
                settings.Varnex.ConnectionRetryDelay = kRetryDelayMs;
                settings.Varnex.TraceLevel = 3;
                UseFixedLog(settings, folder_.Path());
                settings.File.Enabled = c.logFile ? 1 : 0;
                settings.JavaScript.Enabled = 1;
                settings.JavaScript.OnStart =
                    ("var mark = new ZFile();\nmark.Open('" + started.string() + "', 'w');\nmark.Close();")
                        .c_str();
            },
            "Retries.DKI");
        ASSERT_FALSE(document.empty());

        Program program({document.string()});
        if (c.restart) {
            peer.Listen();
            ASSERT_TRUE(peer.Accept(10s));
            ASSERT_TRUE(WaitFor([&] { return fs::exists(started); }));
            peer.Hang();
        }
        std::vector<long> opens;
        ASSERT_TRUE(WaitFor([&] {
            opens = OpensIn(ReadFile(trace));
            return opens.size() >= c.opensBeforeSignal;
        })) << "the connector's trace:\n"
            << ReadFile(trace);
        ASSERT_EQ(TemporaryLogLeft(temporaryFolder.Path()), c.logFile);
        program.Signal(SIGTERM);

        // What is left of the retries would take more than a minute and a half.
        EXPECT_EQ(program.Wait(10s), 0);
        EXPECT_FALSE(TemporaryLogLeft(temporaryFolder.Path()));
        // The attempt that may have begun between the look at the trace and the signal, no other.
        EXPECT_LE(OpensIn(ReadFile(trace)).size(), opens.size() + 1);
        const long pause = (opens[opens.size() - 1] - opens[opens.size() - 2] + 86'400'000) % 86'400'000;
        EXPECT_GE(pause, kRetryDelayMs - 50);
    }
}

// The signal comes while the first attempt waits for a peer that never answers, whose connection would
// take the open's whole minute to give up: the attempt ends with the signal, no other is made, and
// the program ends within a few seconds with status 0, leaving no temporary log file.
TEST_F(SignalDuringRetriesTest, ASignalDuringAConnectionAttemptEndsTheProgramWithoutWaitingForThePeer) {
    testing_support::ScopedTempDir temporaryFolder;
    testing_support::ScopedEnv temporaryFolderVariable("TMPDIR", temporaryFolder.Path().string());
    const fs::path trace = temporaryFolder.Path() / "Varnex.log";
    TcpPeer peer(TcpPeer::Begin::Unanswering);
    const auto port = static_cast<uint16_t>(peer.Port());
    const size_t attemptsBefore = testing_support::AttemptsUnderWay(port);
    const fs::path document = Demo(
        [&](CDocumentSettings& settings) {
            settings.Common.AutoStart = 1;
            settings.Varnex.IOType = 5;
            settings.Varnex.Host = "127.0.0.1";
            settings.Varnex.Service = std::to_string(port).c_str();
            settings.Varnex.ConnectionRetries = 3;
            settings.Varnex.ConnectionRetryDelay = 2000;
            settings.Varnex.TraceLevel = 3;
            UseFixedLog(settings, folder_.Path());
            settings.File.Enabled = 1;
        },
        "Unanswered.DKI");
    ASSERT_FALSE(document.empty());

    Program program({document.string()});
    ASSERT_TRUE(WaitFor([&] { return testing_support::AttemptsUnderWay(port) > attemptsBefore; }))
        << "the connector's trace:\n"
        << ReadFile(trace);
    ASSERT_TRUE(TemporaryLogLeft(temporaryFolder.Path()));
    program.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();

    EXPECT_EQ(program.Wait(70s), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, 5s);
    EXPECT_FALSE(TemporaryLogLeft(temporaryFolder.Path()));
    const std::string traced = ReadFile(trace);
    EXPECT_EQ(OpensIn(traced).size(), 1U) << traced;
    EXPECT_NE(traced.find("CTCPClientIO::DeviceOpen -- WSAWaitForMultipleEvents() --> ERROR_TIMEOUT"),
              std::string::npos)
        << traced;
}

} // namespace
