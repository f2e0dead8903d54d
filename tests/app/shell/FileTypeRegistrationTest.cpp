#include "app/shell/FileTypeRegistration.h"
#include "tests/support/SignalReport.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

using testing_support::ScopedEnv;

// Where the desktop entry goes without $XDG_DATA_HOME: under the home folder, which a session
// without $HOME (or with it empty) finds in the user database, as the configuration folder does;
// never under the current folder.
TEST(FileTypeRegistrationTest, TheDesktopEntryWithoutDataHomeGoesUnderTheHomeFolder) {
    const passwd* account = getpwuid(geteuid());
    ASSERT_NE(account, nullptr);
    const std::string accountHome = account->pw_dir;
    const struct {
        std::optional<std::string> home;
        std::string folder;
    } cases[] = {
        {"/home/someone", "/home/someone"},
        {"", accountHome},
        {std::nullopt, accountHome},
    };
    const ScopedEnv dataHome("XDG_DATA_HOME", std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.home.value_or("<unset>"));
        const ScopedEnv home("HOME", c.home);
        EXPECT_EQ(file_type_registration::DesktopEntryPath(),
                  c.folder + "/.local/share/applications/dravik.desktop");
    }
}

// The desktop tools the registration starts, waited for or in the background, begin with every
// signal at its default action and none blocked, whatever the program ignores for itself (a tool
// would get EFBIG past a file-size limit instead of SIGXFSZ) or the starting thread blocks.
TEST(FileTypeRegistrationTest, TheDesktopToolsBeginWithTheDefaultSignalState) {
    const std::string executable = "/opt/dravik/bin/dravik";
    const struct {
        const char* step;
        std::function<bool()> run;
    } cases[] = {
        {"register", [&] { return file_type_registration::Register(executable); }},
        {"unregister", [] { return file_type_registration::Unregister(); }},
        {"register in the background",
         [&] {
             file_type_registration::RegisterInBackground(executable);
             return true;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        const testing_support::SignalReportingProgram xdgMime("xdg-mime");
        const ScopedEnv path("PATH", xdgMime.Folder().string() + ":" + std::getenv("PATH"));
        const testing_support::ScopedHostSignalState host;
        ASSERT_TRUE(c.run());
        // The background tools start and are reaped from the main loop, which the program runs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!xdgMime.Report() && std::chrono::steady_clock::now() < end) {
            g_main_context_iteration(nullptr, FALSE);
            g_usleep(5000);
        }
        const auto masks = xdgMime.Report();
        ASSERT_TRUE(masks) << "xdg-mime was not started";
        EXPECT_EQ(masks->ignored, 0u) << std::hex << masks->ignored;
        EXPECT_EQ(masks->blocked, 0u) << std::hex << masks->blocked;
    }
}

} // namespace
