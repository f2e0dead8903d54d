#include "app/shell/FileTypeRegistration.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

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

} // namespace
