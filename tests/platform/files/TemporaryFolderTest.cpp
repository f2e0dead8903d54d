/*
 * Checks TemporaryFolder and EnsurePrivateFolder, each of which reports failure by returning false
 * or an empty value and setting a last-error code. TemporaryFolder gives TMPDIR with a trailing
 * slash. When TMPDIR is unset or empty, it falls back to a per-user folder under /tmp that is a
 * real directory with mode 0700, owned by the effective user. EnsurePrivateFolder creates a folder
 * for its owner alone, accepts one that already qualifies, and refuses open folders, links, plain
 * files and folders of other users. Each failing call is preceded by SetLastError(0), so a stale
 * code cannot make the check pass.
 */
#include "platform/files/TemporaryFolder.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/PrivateFolder.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// One path lacks the slash, one already ends in one, and the root "/" must stay "/" rather than
// become "//".
TEST(TemporaryFolder, IsTmpdirWithATrailingSlash) {
    const std::pair<std::string, std::string> cases[] = {
        {"/var/tmp/x", "/var/tmp/x/"},
        {"/var/tmp/x/", "/var/tmp/x/"},
        {"/", "/"},
    };
    for (const auto& [tmpdir, expected] : cases) {
        const testing_support::ScopedEnv env("TMPDIR", tmpdir);
        EXPECT_EQ(TemporaryFolder(), expected);
    }
}

TEST(TemporaryFolder, WithoutTmpdirIsAPrivateFolderOfTheUser) {
    // An unset TMPDIR and an empty one are both expected to fall back to the per-user folder.
    for (const std::optional<std::string>& tmpdir :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        const testing_support::ScopedEnv env("TMPDIR", tmpdir);
        const auto folder = TemporaryFolder();
        ASSERT_TRUE(folder.has_value()) << GetLastError();
        EXPECT_EQ(*folder, "/tmp/calvaro-" + std::to_string(geteuid()) + "/");
        struct stat status {};
        // lstat rather than stat, so a link planted at that path is seen as a link and fails the
        // S_ISDIR check.
        ASSERT_EQ(lstat(folder->c_str(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
        // The 07777 mask keeps the setuid, setgid and sticky bits, so any of those would fail the
        // check as well as group or other bits.
        EXPECT_EQ(status.st_mode & 07777, 0700u);
        EXPECT_EQ(status.st_uid, geteuid());
    }
}

TEST(PrivateFolder, IsCreatedForTheOwnerAlone) {
    const testing_support::ScopedTempDir scratch;
    const std::string folder = (scratch.Path() / "private").string();
    // With the umask at 0, the 0700 result must come from EnsurePrivateFolder itself and cannot be
    // an effect of a restrictive umask; the mask is restored before the assertion, so a failure
    // does not leave it at 0.
    const mode_t previousMask = umask(0);
    const bool created = EnsurePrivateFolder(folder);
    umask(previousMask);
    ASSERT_TRUE(created);
    struct stat status {};
    ASSERT_EQ(lstat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(folder)) << "an existing private folder is accepted";
}

TEST(PrivateFolder, RefusesWhatAnotherUserCouldHavePlanted) {
    const testing_support::ScopedTempDir scratch;
    const fs::path base = scratch.Path();
    // Mode 0755: it is owned by the user, but others can list and enter it.
    fs::create_directory(base / "open");
    fs::permissions(base / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read |
                                       fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directory(base / "real");
    fs::permissions(base / "real", fs::perms::owner_all);
    // The link points at a folder that would itself pass, so the refusal is of the link as such.
    fs::create_directory_symlink(base / "real", base / "link");
    std::ofstream(base / "file") << "x";

    for (const char* name : {"open", "link", "file"}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_FALSE(EnsurePrivateFolder((base / name).string()));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
}

TEST(PrivateFolder, RefusesAFolderOfAnotherUser) {
    // chown to another user works only for root, so ordinary runs skip this test.
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a folder to another user";
    }
    const testing_support::ScopedTempDir scratch;
    const fs::path foreign = scratch.Path() / "foreign";
    fs::create_directory(foreign);
    fs::permissions(foreign, fs::perms::owner_all);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    SetLastError(0);
    EXPECT_FALSE(EnsurePrivateFolder(foreign.string()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(PrivateFolder, ReportsAFolderThatCannotBeCreated) {
    SetLastError(0);
    // The parent does not exist and is not created, so the folder cannot be made.
    EXPECT_FALSE(EnsurePrivateFolder("/nonexistent-parent/private"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace
} // namespace platform
