// A termination signal while a start waits between its connection attempts: the attempts and their
// pauses run on the main thread, with no main loop to see the signal, for as long as the document's
// retries last. The built program under its own Xvfb with a window manager.
#include <gtest/gtest.h>

#include "app/document/ConfigurationFile.h"
#include "tests/support/TestEnvironment.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A port on 127.0.0.1 that refuses connections: bound, so that no one else takes it, but not
// listening. Listen() lets one connection in; Hang() closes it and refuses again. The program
// inherits none of it, or its copy would keep the port listening.
class Port {
public:
    Port() : socket_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), length), 0);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        number_ = ntohs(address.sin_port);
    }
    ~Port() { Hang(); }
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    int Number() const { return number_; }
    // True when the program connected within `bound`.
    bool Listen(std::chrono::milliseconds bound) {
        EXPECT_EQ(listen(socket_, 1), 0);
        pollfd waiting{socket_, POLLIN, 0};
        if (poll(&waiting, 1, static_cast<int>(bound.count())) != 1) {
            return false;
        }
        connection_ = accept(socket_, nullptr, nullptr);
        return connection_ >= 0;
    }
    // The listener goes first, so that the program's next attempt finds nobody.
    void Hang() {
        for (int* fd : {&socket_, &connection_}) {
            if (*fd >= 0) {
                close(*fd);
                *fd = -1;
            }
        }
    }

private:
    int socket_;
    int connection_ = -1;
    int number_ = 0;
};

bool TemporaryLogLeft(const fs::path& temporaryFolder) {
    for (const auto& entry : fs::directory_iterator(temporaryFolder)) {
        if (entry.path().filename().string().rfind("DKE", 0) == 0) {
            return true;
        }
    }
    return false;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The times of day, in milliseconds, at which the connector began an open in `traced`.
std::vector<long> OpensIn(const std::string& traced) {
    std::vector<long> opens;
    std::istringstream in(traced);
    for (std::string line; std::getline(in, line);) {
        // "(hh:mm:ss.mmm) Info              : CConnector::Open <--"
        int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
        if (line.find("CConnector::Open <--") != std::string::npos &&
            std::sscanf(line.c_str(), "(%d:%d:%d.%d)", &hours, &minutes, &seconds, &milliseconds) == 4) {
            opens.push_back(((hours * 60L + minutes) * 60 + seconds) * 1000 + milliseconds);
        }
    }
    return opens;
}

class SignalDuringRetriesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string(REGSVR_BINARY) + " " + VARNEX_LIBRARY + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    testing_support::ScopedTempDir folder_;
};

// The signal comes in the pause after a failed attempt, with many attempts and long pauses to go:
// no further attempt is made, the pause ends, the start fails, and the program ends at once with
// status 0, leaving no temporary log file. Until then the pause kept its length. The start at load
// runs before the main loop; a restart after a lost connection runs from it.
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
        Port port;
        CDocumentSettings settings;
        plx::CErrorInfo error;
        ASSERT_EQ(configuration_file::Read(DEMO_DOCUMENT, settings, error),
                  configuration_file::ReadResult::Loaded);
        settings.Common.AutoStart = 1;
        settings.Varnex.IOType = 5;
        settings.Varnex.Host = "127.0.0.1";
        settings.Varnex.Service = std::to_string(port.Number()).c_str();
        settings.Varnex.Timeout = 1000;
        settings.Varnex.Recover = c.restart ? 1 : 0;
        settings.Varnex.ConnectionRetries = kRetries;
        settings.Varnex.ConnectionRetryDelay = kRetryDelayMs;
        settings.Varnex.TraceLevel = 3;
        settings.File.Enabled = c.logFile ? 1 : 0;
        settings.File.Path = folder_.PathWithSlash().c_str();
        settings.File.Name = "packets";
        settings.File.Extension = "log";
        settings.File.Interval = 3600;
        // The mark that the first start has ended: the peer goes only once the acquisition runs.
        const fs::path started = folder_.Path() / "started";
        fs::remove(started);
        settings.JavaScript.Enabled = 1;
        settings.JavaScript.OnStart =
            ("var mark = new ZFile();\nmark.Open('" + started.string() + "', 'w');\nmark.Close();").c_str();
        const fs::path document = folder_.Path() / "Retries.DKI";
        ASSERT_EQ(configuration_file::Write(document.c_str(), settings, error), 0);

        Program program(document);
        if (c.restart) {
            ASSERT_TRUE(port.Listen(10s));
            ASSERT_TRUE(WaitFor([&] { return fs::exists(started); }));
            port.Hang();
        }
        std::vector<long> opens;
        ASSERT_TRUE(WaitFor([&] {
            opens = OpensIn(ReadFile(trace));
            return opens.size() >= c.opensBeforeSignal;
        })) << "the connector's trace:\n"
            << ReadFile(trace);
        ASSERT_EQ(TemporaryLogLeft(temporaryFolder.Path()), c.logFile);
        kill(program.Pid(), SIGTERM);

        // What is left of the retries would take more than a minute and a half.
        EXPECT_EQ(program.Wait(10s), 0);
        EXPECT_FALSE(TemporaryLogLeft(temporaryFolder.Path()));
        // The attempt that may have begun between the look at the trace and the signal, no other.
        EXPECT_LE(OpensIn(ReadFile(trace)).size(), opens.size() + 1);
        const long pause = (opens[opens.size() - 1] - opens[opens.size() - 2] + 86'400'000) % 86'400'000;
        EXPECT_GE(pause, kRetryDelayMs - 50);
    }
}

} // namespace
