// A script's MessageBox and InputBox in the built program, as a separate process under its own
// Xvfb with openbox: a box asked for once a termination signal came.
#include <gtest/gtest.h>

#include "app/document/ConfigurationFile.h"
#include "tests/support/TestEnvironment.h"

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

class ScriptBoxesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string command = std::string(REGSVR_BINARY) + " " + VARNEX_LIBRARY + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // The demo document (its test device sends a sentence every second) with this OnStop and OnData
    // noting its first packet, as a file of the test's folder.
    fs::path Demo(const std::string& onStop) {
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
        settings.JavaScript.OnHotkey = "";
        settings.JavaScript.OnTimer = "";
        const fs::path path = folder_.Path() / "Demo.DKI";
        EXPECT_EQ(configuration_file::Write(path.c_str(), settings, error), 0);
        return path;
    }

    testing_support::ScopedTempDir folder_;
    fs::path notes_ = folder_.Path() / "notes.txt";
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
    Program program(Demo("Note([" + calls + "].map(String).join(' '));"));
    ASSERT_TRUE(WaitFor([&] { return ReadFile(notes_) == "data\n"; })) << ReadFile(notes_);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(5s), 0);
    EXPECT_EQ(ReadFile(notes_), "data\n" + answers + "\n");
}
