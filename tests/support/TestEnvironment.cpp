#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace testing_support {
namespace {

std::filesystem::path MakeScratchRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dravik-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create the test scratch folder");
    }
    return pattern;
}

// Points every per-user location of the system into the process's scratch folder and
// removes it at the end, so tests neither read nor leave anything in the user's files.
class ScratchEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const auto& root = ScratchRoot();
        std::filesystem::create_directories(root / "tmp");
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "data");
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("DRAVIK_REGISTRY", (root / "registry").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(ScratchRoot(), ignored);
    }
};

using Variables = std::map<std::string, std::string>;

Variables EnvironmentVariables() {
    Variables variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) {
            variables.emplace(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    return variables;
}

// Read from the kernel's view of the process: umask() itself can only be asked by changing it,
// which a thread of the test creating a file at that moment would see.
mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    throw std::runtime_error("no Umask line in /proc/self/status");
}

// wx sets it for the rest of the process when the toolkit starts, which a test of code that starts
// the toolkit on first use cannot avoid.
constexpr const char* kSetByTheToolkitsStart = "G_FILENAME_ENCODING";

// What one test may change for the whole process and must leave as it found it. A test that does
// not fails, with what it left changed, and the state is put back for the tests after it: run
// alone (ctest) or in one process with the others, in any order, a test sees the same process.
class ProcessStateGuard : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override {
        variables_ = EnvironmentVariables();
        folder_ = std::filesystem::current_path();
        umask_ = CurrentUmask();
    }

    // Called while the test is still the current one, before the result printer reports it (end
    // events go to the listeners in reverse order), so the failures count for the test.
    void OnTestEnd(const testing::TestInfo&) override {
        RestoreVariables();
        if (std::error_code error; std::filesystem::current_path(error) != folder_) {
            ADD_FAILURE() << "the test left the current folder at " << std::filesystem::current_path(error)
                          << " instead of " << folder_;
            std::filesystem::current_path(folder_);
        }
        if (const mode_t mask = CurrentUmask(); mask != umask_) {
            ADD_FAILURE() << "the test left the umask at 0" << std::oct << mask << " instead of 0" << umask_;
            umask(umask_);
        }
    }

private:
    void RestoreVariables() {
        const Variables now = EnvironmentVariables();
        for (const auto& [name, value] : now) {
            const auto before = variables_.find(name);
            if (before == variables_.end() && name == kSetByTheToolkitsStart) {
                continue;
            }
            if (before == variables_.end()) {
                ADD_FAILURE() << "the test left " << name << "=" << value << " set";
                unsetenv(name.c_str());
            } else if (before->second != value) {
                ADD_FAILURE() << "the test left " << name << "=" << value << " instead of " << before->second;
                setenv(name.c_str(), before->second.c_str(), 1);
            }
        }
        for (const auto& [name, value] : variables_) {
            if (now.count(name) == 0) {
                ADD_FAILURE() << "the test left " << name << " unset (it was " << value << ")";
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
    }

    Variables variables_;
    std::filesystem::path folder_;
    mode_t umask_ = 0;
};

} // namespace

void InstallScratchEnvironment() {
    testing::AddGlobalTestEnvironment(new ScratchEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
}

void RunInProcessOfItsOwn(const std::function<void()>& body) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // A fresh start rather than a fork: the threads of the script engine and of the toolkit would be
    // missing from a forked copy of this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            std::fflush(stdout);
            std::_Exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "")
        << "the test failed in its own process (its failures are printed above)";
    GTEST_FLAG_SET(death_test_style, style);
}

const std::filesystem::path& ScratchRoot() {
    static const std::filesystem::path root = MakeScratchRoot();
    return root;
}

ScopedTempDir::ScopedTempDir() {
    static std::atomic<int> counter{0};
    path_ = ScratchRoot() / ("dir" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDir::ScopedCurrentDir(const std::filesystem::path& path)
    : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) {
        previous_ = old;
    }
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

ScopedEnv::~ScopedEnv() {
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

} // namespace testing_support
