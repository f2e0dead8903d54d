#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Points every per-user location of the system into the process's scratch folder and
// removes it at the end, so tests neither read nor leave anything in the user's files.
class ScratchEnvironment : public testing::Environment {
public:
    void SetUp() override {
        const auto& root = testing_support::ScratchRoot();
        std::filesystem::create_directories(root / "tmp");
        std::filesystem::create_directories(root / "config");
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("DRAVIK_REGISTRY", (root / "registry").c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(testing_support::ScratchRoot(), ignored);
    }
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new ScratchEnvironment);
    return RUN_ALL_TESTS();
}
