// The build installed with `cmake --install` under a prefix of its own and used from there, as by
// someone who installed it: the installed files must need nothing of the build tree.
#include <gtest/gtest.h>

#include "tests/app/e2e/ProgramUnderTest.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace e2e;

// The libraries that `ldd` finds for a file: the name it looks for and where it found it (empty
// when it found none).
std::vector<std::pair<std::string, std::string>> LinkedLibraries(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> libraries;
    std::istringstream lines(CommandOutput("ldd " + file.string() + " 2>&1"));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t arrow = line.find(" => ");
        if (arrow == std::string::npos) {
            continue;
        }
        std::istringstream name(line.substr(0, arrow));
        std::istringstream found(line.substr(arrow + 4));
        std::pair<std::string, std::string> library;
        name >> library.first;
        found >> library.second;
        if (library.second == "not") {
            library.second.clear();
        }
        libraries.push_back(library);
    }
    return libraries;
}

class InstalledProgramTest : public ProgramTest {
protected:
    fs::path Install() {
        const fs::path prefix = folder_.Path() / "prefix";
        const fs::path output = folder_.Path() / "install.log";
        const std::string command = std::string(CMAKE_COMMAND) + " --install " + BUILD_TREE + " --prefix " +
                                    prefix.string() + " >" + output.string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(output);
        return prefix;
    }
};

TEST_F(InstalledProgramTest, TheInstalledProgramRegistersItsConnectorAndRunsTheDemoWithoutTheBuildTree) {
    const fs::path prefix = Install();
    const fs::path program = prefix / "bin" / "dravik";
    const fs::path libraries = prefix / "lib" / "dravik";
    const fs::path connector = libraries / "libvarnex2.so";
    const fs::path demo = prefix / "share" / "dravik" / "Demo.DKI";
    for (const fs::path& file : {program, libraries / "regsvr", connector, libraries / "libvarnexps.so",
                                 libraries / "libvarnex2ui.so", libraries / "libplatform.so", demo}) {
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
    }

    // Each installed file finds the project's libraries in the installed tree, and every other one.
    for (const fs::path& file : {program, libraries / "regsvr", connector, libraries / "libvarnexps.so",
                                 libraries / "libvarnex2ui.so"}) {
        SCOPED_TRACE(file.string());
        const auto linked = LinkedLibraries(file);
        EXPECT_FALSE(linked.empty());
        for (const auto& [name, found] : linked) {
            EXPECT_FALSE(found.empty()) << name << " is not found";
            if (fs::exists(libraries / name)) {
                EXPECT_EQ(fs::weakly_canonical(found), fs::canonical(libraries / name));
            }
        }
    }

    // A user of its own, as one who installed the program and registers it.
    const testing_support::ScopedEnv registry("DRAVIK_REGISTRY", (folder_.Path() / "registry").string());
    const testing_support::ScopedEnv dataHome("XDG_DATA_HOME", (folder_.Path() / "data").string());
    const std::string registration = (libraries / "regsvr").string() + " " + connector.string() + " >/dev/null";
    ASSERT_EQ(std::system(registration.c_str()), 0);
    EXPECT_NE(ReadFile(folder_.Path() / "registry").find("@=\"" + connector.string() + "\""), std::string::npos)
        << ReadFile(folder_.Path() / "registry");

    const fs::path errors = folder_.Path() / "stderr.txt";
    Program dravik({demo.string()}, errors, program);
    ASSERT_TRUE(WaitFor([&] { return screen_.Shown(kMainWindowTitle) != 0; }, 20s)) << ReadFile(errors);
    // The file type is registered from the installed data folder, for the installed program.
    const fs::path entry = folder_.Path() / "data" / "applications" / "dravik.desktop";
    const std::string exec = "Exec=\"" + fs::canonical(program).string() + "\" %f";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(entry).find(exec) != std::string::npos; })) << ReadFile(entry);
    dravik.Signal(SIGTERM);
    EXPECT_EQ(dravik.Wait(10s), 0) << ReadFile(errors);
}

} // namespace
