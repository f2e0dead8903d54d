#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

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

} // namespace

void InstallScratchEnvironment() {
    testing::AddGlobalTestEnvironment(new ScratchEnvironment);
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
